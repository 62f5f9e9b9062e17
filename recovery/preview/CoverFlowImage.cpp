#include "recovery/preview/CoverFlowImage.h"

#include "recovery/preview/ImageConversion.h"
#include "recovery/preview/PictureFile.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/results/tagNTDIR.h"

#include <QFile>
#include <QIcon>
#include <QMimeDatabase>

namespace {
constexpr int kLongestSlideName = 255;
constexpr int kIconSize = 128;
}

QImage TypeIcon(const QString& name, int size)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/images/Resources/img_ThumbFile.png"));
    return icon.pixmap(size, size, QIcon::Active, QIcon::On).toImage();
}

QImage DecodeExtracted(QString path, const QString& name, bool convert)
{
    if (path.isEmpty())
        return QImage();
    if (convert && CheckFormatToConvert(name))
        path = ConvertIntoOtherExtension(path);
    const QImage image = ReadPictureFile(path);
    QFile::remove(path);
    return image;
}

QImage LoadImage(const QList<tagNTDIR*>& entriesOfId, unsigned int fileSystem, bool convert,
                 const PreviewExtract& extract)
{
    QImage result;
    for (const tagNTDIR* entry : entriesOfId) {
        if (!entry || entry->bFileSystem != (fileSystem & 0xff))
            continue;
        if (entry->bAttributes & 0x10)
            return QImage(QStringLiteral(":/images/Resources/img_ThumbFolder.png"));
        const PreviewEntry copy = PreviewEntry::From(*entry, kLongestSlideName);
        const int dot = copy.name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            return QImage(QStringLiteral(":/images/Resources/img_ThumbFile.png"));
        const QString extension = copy.name.mid(dot + 1).toUpper();
        if (!PreviewSupport(extension))
            return TypeIcon(copy.name, kIconSize);
        const QImage decoded = DecodeExtracted(extract(copy, copy.fileSize, copy.name), copy.name, convert);
        result = decoded.isNull() ? TypeIcon(copy.name, kIconSize) : decoded;
    }
    return result;
}
