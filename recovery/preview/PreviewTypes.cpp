/*
 * Sorts files by extension alone, without opening them. Three fixed upper-case lists hold photos,
 * pictures and text documents, and the public functions convert their input to upper case before
 * looking it up. They differ in what they accept: a bare extension, a name, or a path whose
 * folders are ignored.
 */
#include "recovery/preview/PreviewTypes.h"

#include <QStringList>

namespace {

// Close to PictureSet() but not interchangeable with it: ERF, NRW and MOS are only here, while
// XCF, PAT, PSP and PCT are only there. A new format may have to be added to both. Entries must be
// upper case, since lookups compare case-sensitively.
const QStringList& PhotoSet()
{
    static const QStringList set = {
        QStringLiteral("NEF"), QStringLiteral("CRW"), QStringLiteral("CR2"),  QStringLiteral("ORF"),
        QStringLiteral("SR2"), QStringLiteral("SRF"), QStringLiteral("K25"),  QStringLiteral("KDC"),
        QStringLiteral("DCR"), QStringLiteral("RAF"), QStringLiteral("MRW"),  QStringLiteral("PEF"),
        QStringLiteral("JPEG"), QStringLiteral("JPG"), QStringLiteral("TIFF"), QStringLiteral("TIF"),
        QStringLiteral("PNG"), QStringLiteral("BMP"), QStringLiteral("GIF"),  QStringLiteral("ARW"),
        QStringLiteral("DNG"), QStringLiteral("ERF"), QStringLiteral("NRW"),  QStringLiteral("MOS"),
        QStringLiteral("RAW"), QStringLiteral("X3F")};
    return set;
}

const QStringList& PictureSet()
{
    static const QStringList set = {
        QStringLiteral("NEF"), QStringLiteral("CRW"), QStringLiteral("CR2"),  QStringLiteral("ORF"),
        QStringLiteral("SR2"), QStringLiteral("SRF"), QStringLiteral("K25"),  QStringLiteral("KDC"),
        QStringLiteral("DCR"), QStringLiteral("RAF"), QStringLiteral("MRW"),  QStringLiteral("PEF"),
        QStringLiteral("X3F"), QStringLiteral("JPEG"), QStringLiteral("JPG"), QStringLiteral("TIFF"),
        QStringLiteral("TIF"), QStringLiteral("BMP"), QStringLiteral("GIF"),  QStringLiteral("PNG"),
        QStringLiteral("XCF"), QStringLiteral("PAT"), QStringLiteral("ARW"),  QStringLiteral("DNG"),
        QStringLiteral("PSP"), QStringLiteral("PCT"), QStringLiteral("RAW")};
    return set;
}

const QStringList& DocumentSet()
{
    static const QStringList set = {QStringLiteral("PLIST"), QStringLiteral("CPP"), QStringLiteral("C"),
                                    QStringLiteral("H"),     QStringLiteral("TXT"), QStringLiteral("PRO"),
                                    QStringLiteral("QRC"),   QStringLiteral("HTML"), QStringLiteral("HTM")};
    return set;
}

// The upper-case text after the last dot of the path's file name; null when
// the file name has no dot.
QString FileNameExtension(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole string. Cutting the folders
    // off first keeps "/a.txt/readme" from yielding an extension.
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // A name ending in a dot gives an empty string that is not null; it passes the callers' null
    // test but is in neither set.
    return fileName.mid(dot + 1).toUpper();
}

} // namespace

// Expects the extension without its dot: "jpg" matches, ".jpg" does not.
bool PreviewSupport(QString extension)
{
    return PhotoSet().contains(extension.toUpper(), Qt::CaseSensitive);
}

bool CheckFormatToConvert(QString name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && PhotoSet().contains(name.mid(dot + 1).toUpper(), Qt::CaseSensitive);
}

bool GraphicsType(QString path)
{
    const QString extension = FileNameExtension(path);
    return !extension.isNull() && PictureSet().contains(extension, Qt::CaseSensitive);
}

bool DocumentType(QString path)
{
    const QString extension = FileNameExtension(path);
    return !extension.isNull() && DocumentSet().contains(extension, Qt::CaseSensitive);
}

// True when a photo extension is found, at any position: "photo.jpg.bak" matches through ".JPG",
// and "a.rawdata" through ".RAW". Use CheckFormatToConvert() when only the ending should count.
bool OtherThanPhotoFiles(QString name)
{
    const QString upper = name.toUpper();
    for (const QString& extension : PhotoSet()) {
        if (upper.contains(QLatin1Char('.') + extension))
            return true;
    }
    return false;
}

// Each extension listed here is also in PhotoSet() and PictureSet(); the camera raw formats of
// those sets give false.
bool DecodedInProcess(const QString& extension)
{
    static const QStringList native = {QStringLiteral("JPEG"), QStringLiteral("JPG"), QStringLiteral("PNG"),
                                       QStringLiteral("BMP"),  QStringLiteral("GIF"), QStringLiteral("TIFF"),
                                       QStringLiteral("TIF")};
    return native.contains(extension.toUpper());
}
