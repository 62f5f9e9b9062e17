#include "recovery/results/EntryIcon.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"

#include <QHash>
#include <QMimeDatabase>

namespace EntryIcon {
namespace {

// The program's own pictures, each read once for the life of the process: a
// QIcon made from a file reads and decodes the whole image, and a listing asks
// for the same few pictures on every row. Kept apart from the icon cache,
// which holds one entry per extension text and is emptied with the results.
// GUI thread only, as every QIcon.
QIcon Picture(const char* path)
{
    static QHash<QString, QIcon> pictures;
    const QString key = QString::fromLatin1(path);
    auto known = pictures.constFind(key);
    if (known == pictures.constEnd())
        known = pictures.insert(key, QIcon(key));
    return *known;
}

// The icon theme's icon of a MIME type, or of its generic kind, else the
// program's file picture.
QIcon ThemeIcon(const QString& key, unsigned char attributes)
{
    auto cached = pApp.m_hashIconCache.constFind(key);
    if (cached != pApp.m_hashIconCache.constEnd() && !cached->isNull())
        return *cached;
    QIcon icon;
    if (attributes & 0xC0) {
        icon = QIcon::fromTheme(QStringLiteral("folder"));
    } else {
        const QString fileName = QStringLiteral("x") + key.mid(1);   // "x." + extension
        const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
    }
    if (icon.isNull())
        icon = Picture(":/images/Resources/img_File.png");
    pApp.m_hashIconCache.insert(key, icon);
    return icon;
}

}  // namespace

QIcon Small(const QString& name, unsigned char attributes, unsigned char status, bool thumbView)
{
    const bool folder = attributes & 0x10;
    const bool deleted = status & 0x01;
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0 && (attributes & 0xC0))
        return Picture(":/images/CDDVD/audiotrack.png");
    if (folder) {
        if (deleted)
            return Picture(thumbView ? ":/images/Resources/img_ThumbFolderDeleted.png"
                                     : ":/images/Resources/img_FolderDeleted.png");
        return Picture(thumbView ? ":/images/Resources/img_ThumbFolder.png" : ":/images/Resources/img_Folder.png");
    }
    if (deleted)
        return Picture(thumbView ? ":/images/Resources/img_ThumbFileInfoDeleted.png"
                                 : ":/images/Resources/img_FileInfoDeleted.png");
    if (dot < 0)
        return Picture(thumbView ? ":/images/Resources/img_ThumbFile.png" : ":/images/Resources/img_File.png");
    return ThemeIcon(QStringLiteral("1.") + name.mid(dot + 1), attributes);
}

QIcon Big(const QString& extension, unsigned char attributes, unsigned char status)
{
    if (attributes & 0x10)
        return Picture((status & 0x01) ? ":/images/Resources/img_ThumbFolderDeleted.png"
                                       : ":/images/Resources/img_ThumbFolder.png");
    if (status & 0x01)
        return Picture(":/images/Resources/img_ThumbFileInfoDeleted.png");
    return ThemeIcon(QStringLiteral("1.") + extension, attributes);
}

bool Cached(const QString& key)
{
    auto cached = pApp.m_hashIconCache.constFind(key);
    return cached != pApp.m_hashIconCache.constEnd() && !cached->isNull();
}

}  // namespace EntryIcon

QString ScanResults::GetSizeOfItem(long long bytes) const
{
    return pApp.GetSizeString(bytes);
}

QIcon ScanResults::GetIcon(QString name, unsigned char attributes, unsigned char flags) const
{
    return EntryIcon::Small(name, attributes, flags, pApp.m_bThumbView);
}

QIcon ScanResults::GetBigIcon(QString extension, unsigned char attributes, unsigned char flags) const
{
    return EntryIcon::Big(extension, attributes, flags);
}

bool ScanResults::CheckIfIconFound(QString key) const
{
    return EntryIcon::Cached(key);
}
