/*
 * Produces the picture for one slide, from a fixed resource, the icon of the file's type or the
 * decoded photo. LoadImage chooses among them for each matching entry and calls the extract
 * callback only for types that can be previewed. The extracted file then belongs to
 * DecodeExtracted, which deletes it after reading. A null picture from there makes LoadImage fall
 * back to the icon.
 */
#include "recovery/preview/CoverFlowImage.h"

#include "recovery/preview/ImageConversion.h"
#include "platform/pictures/PictureFile.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/results/tagNTDIR.h"

#include <QFile>
#include <QIcon>

namespace {

constexpr int kLongestSlideName = 255;
constexpr int kIconSize = 128;

// The icon at 128 by 128 pixels; a smaller picture behind it is scaled up.
QImage BigIconPicture(const QIcon& icon)
{
    if (icon.isNull())
        return QImage();
    QImage image = icon.pixmap(kIconSize, kIconSize, QIcon::Active, QIcon::On).toImage();
    // QIcon may return less than the size asked for, but not more. The sides keep their ratio, so
    // 64 by 32 becomes 128 by 64.
    if (!image.isNull() && image.size() != QSize(kIconSize, kIconSize))
        image = image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QImage DecodeExtracted(QString path, const QString& name, bool convert)
{
    if (path.isEmpty())
        return QImage();
    // Afterwards path names either the new JPEG or the original, so the removal below hits
    // whichever file is left.
    if (convert && CheckFormatToConvert(name))
        path = ConvertIntoOtherExtension(path);
    const QImage image = ReadPictureFile(path);
    QFile::remove(path);
    return image;
}

QImage LoadImage(const QList<tagNTDIR*>& entriesOfId, unsigned int fileSystem, bool convert,
                 const PreviewExtract& extract, const BigIconMaker& bigIcon)
{
    QImage result;
    for (const tagNTDIR* entry : entriesOfId) {
        // Only the low byte of the code counts: 0x105 matches an entry with code 5.
        if (!entry || entry->bFileSystem != (fileSystem & 0xff))
            continue;
        // This return ends the whole search, even when an earlier entry has already given a
        // picture.
        if (entry->bAttributes & 0x10)
            return QImage(QStringLiteral(":/images/Resources/img_ThumbFolder.png"));
        const PreviewEntry copy = PreviewEntry::From(*entry, kLongestSlideName);
        const int dot = copy.name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            return QImage(QStringLiteral(":/images/Resources/img_ThumbFile.png"));
        // Only the part after the last dot counts: "a.tar.gz" gives "GZ".
        const QString extension = copy.name.mid(dot + 1).toUpper();
        // Kept as a lambda so that the icon is made only when a branch needs it.
        const auto icon = [&] { return BigIconPicture(bigIcon(extension, copy.attributes, copy.entryFlags)); };
        if (!PreviewSupport(extension))
            return icon();
        const QImage decoded = DecodeExtracted(extract(copy, copy.fileSize, copy.name), copy.name, convert);
        result = decoded.isNull() ? icon() : decoded;
    }
    return result;
}
