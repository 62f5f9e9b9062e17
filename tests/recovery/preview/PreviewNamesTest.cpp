/*
 * Pins down the decisions previews take from names alone, with no image or scan involved. One
 * table runs the same text through five checks for file type, another turns found names into
 * single file names fit for extraction, and the last test reads names from UTF-16 buffers of
 * limited length.
 */
#include "recovery/preview/ExtractionName.h"
#include "recovery/preview/PreviewEntry.h"
#include "recovery/preview/PreviewTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(PreviewTypes, DecisionsFromTheName)
{
    struct Case
    {
        const char* text;
        bool support;   // PreviewSupport of the text as an extension
        bool convert;   // CheckFormatToConvert
        bool graphics;  // GraphicsType
        bool document;  // DocumentType
        bool photo;     // OtherThanPhotoFiles
    };
    // PreviewSupport takes a bare extension; the other checks look for one inside a name or path,
    // in upper or lower case. The last three rows set OtherThanPhotoFiles apart: it matches
    // anywhere in the text, so "IMG_1.jpg.txt" and even the folder in "/folder.jpg/file" count,
    // while GraphicsType goes by the real ending and says no.
    const Case cases[] = {
        {"nef", true, false, false, false, false},
        {"X3F", true, false, false, false, false},
        {"XCF", false, false, false, false, false},
        {"", false, false, false, false, false},
        {"IMG_0001.JPG", false, true, true, false, true},
        {"IMG_0001", false, false, false, false, false},
        {"/a/b.tar.JPG", false, true, true, false, true},
        {"/tmp/scan.xcf", false, false, true, false, false},
        {"/tmp/scan.erf", false, true, false, false, true},
        {"/x/Info.plist", false, false, false, true, false},
        {"/x/main.c", false, false, false, true, false},
        {"/x/README", false, false, false, false, false},
        {"/x/.txt", false, false, false, true, false},
        {"/x/name.", false, false, false, false, false},
        {"holiday.Cr2", false, true, true, false, true},
        {"IMG_1.jpg.txt", false, false, false, true, true},
        {"a.TIFFANY", false, false, false, false, true},
        {"/folder.jpg/file", false, false, false, false, true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(PreviewSupport(text), c.support) << c.text;
        EXPECT_EQ(CheckFormatToConvert(text), c.convert) << c.text;
        EXPECT_EQ(GraphicsType(text), c.graphics) << c.text;
        EXPECT_EQ(DocumentType(text), c.document) << c.text;
        EXPECT_EQ(OtherThanPhotoFiles(text), c.photo) << c.text;
    }
    EXPECT_TRUE(PreviewSupport(QStringLiteral("ERF")));
    // The extension has to match exactly: neither a leading dot nor a trailing space is stripped.
    EXPECT_FALSE(PreviewSupport(QStringLiteral(".JPG")));
    EXPECT_FALSE(PreviewSupport(QStringLiteral("JPG ")));
}

TEST(ExtractionName, BecomesOnePlainFileName)
{
    struct Case
    {
        QString name;
        QString safe;
    };
    // Each replaced character becomes one hyphen, so the space and the opening quote in the second
    // row give two. Dots stay, which is why "../../etc/passwd" turns into "..-..-etc-passwd";
    // names that are just "." or ".." mean folders to the system and become "unnamed", as does an
    // empty name.
    const Case cases[] = {
        {QStringLiteral("My photo (1).jpg"), QStringLiteral("My-photo--1-.jpg")},
        {QString::fromUtf8("Résumé «final».doc"), QString::fromUtf8("Résumé--final-.doc")},
        {QStringLiteral("a.b-c.txt"), QStringLiteral("a.b-c.txt")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("..-..-etc-passwd")},
        {QStringLiteral(".."), QStringLiteral("unnamed")},
        {QStringLiteral("."), QStringLiteral("unnamed")},
        {QString(), QStringLiteral("unnamed")},
        {QStringLiteral("line\nbreak\x01.txt"), QStringLiteral("line-break-.txt")},
        {QString::fromUtf8("em\u2014dash_under"), QStringLiteral("em-dash-under")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeExtractionName(c.name), c.safe) << c.name.toStdString();

    QString nul = QStringLiteral("a.jpg");
    // A NUL would end the name early in calls that take C strings, so it must not survive.
    nul.insert(1, QChar(0));
    EXPECT_FALSE(SafeExtractionName(nul).contains(QChar(0)));
    // Long names are cut to what one path component may hold.
    const QString longName(300, QChar(0x00e9));
    // The limit counts bytes, not characters: 300 times é is 600 bytes in UTF-8 and has to be cut
    // to 255 or fewer.
    EXPECT_LE(SafeExtractionName(longName).toUtf8().size(), 255);
}

TEST(PreviewEntry, NameEndsAtItsTerminatorOrTheLimit)
{
    // The text after the embedded NUL stands for old bytes in a name buffer; reading must stop
    // after the seven characters before it.
    const char16_t shortName[] = u"ABC.TXT\0garbage";
    EXPECT_EQ(FoundEntryNameUpTo(shortName, 512), QStringLiteral("ABC.TXT"));
    // No terminator comes within the limit here, so the limit alone ends the name: 512 or 255 of
    // the 600 characters.
    std::u16string longName(600, u'x');
    EXPECT_EQ(FoundEntryNameUpTo(longName.c_str(), 512).size(), 512);
    EXPECT_EQ(FoundEntryNameUpTo(longName.c_str(), 255).size(), 255);
    EXPECT_TRUE(FoundEntryNameUpTo(nullptr, 512).isEmpty());
}

} // namespace
