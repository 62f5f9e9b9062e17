/*
 * Reads and writes Apple XML property lists through QSettings, using the format that PlistFormat()
 * hands back. Each test writes a file into its own TestTree and opens it by path, so the tests
 * share nothing but the sample text in kApplePlist. One test reads the values of that text, one
 * changes it and reads the file again, and one gives the format a text that it must refuse.
 */
#include "platform/plist/PlistFormat.h"
#include "tests/support/TestTree.h"

#include <QDateTime>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Two tests compare against these literal values, so a change here must be followed there. There
// is no date in it; the write test adds one under the key When.
const QByteArray kApplePlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "\t<key>LanguageType</key>\n\t<integer>3</integer>\n"
    "\t<key>EnablePage</key>\n\t<false/>\n"
    "\t<key>DeepScanSlider</key>\n\t<true/>\n"
    "\t<key>KBLink_EN</key>\n\t<string>https://example.com/help?a=1&amp;b=2</string>\n"
    "\t<key>Ratio</key>\n\t<real>0.25</real>\n"
    "\t<key>Blob</key>\n\t<data>AAEC/w==</data>\n"
    "\t<key>Names</key>\n\t<array><string>one</string><integer>2</integer></array>\n"
    "\t<key>Window</key>\n\t<dict><key>Width</key><integer>800</integer>"
    "<key>Title</key><string>Vuvazove</string></dict>\n"
    "</dict>\n</plist>\n";

} // namespace

TEST(PlistFormat, ReadsEveryValueKindOfAnApplePropertyList)
{
    TestTree tree;
    const QString path = tree.Write(QStringLiteral("a.plist"), kApplePlist);
    const QSettings plist(path, PlistFormat());
    ASSERT_EQ(plist.status(), QSettings::NoError);
    EXPECT_EQ(plist.value(QStringLiteral("LanguageType")).toInt(), 3);
    EXPECT_FALSE(plist.value(QStringLiteral("EnablePage")).toBool());
    EXPECT_TRUE(plist.value(QStringLiteral("DeepScanSlider")).toBool());
    // The file spells the ampersand as an XML entity, and the value must come back with the plain
    // character.
    EXPECT_EQ(plist.value(QStringLiteral("KBLink_EN")).toString(), QStringLiteral("https://example.com/help?a=1&b=2"));
    EXPECT_DOUBLE_EQ(plist.value(QStringLiteral("Ratio")).toDouble(), 0.25);
    // The explicit length is needed: the first byte is zero, so without it the literal would end
    // at once and give an empty array.
    EXPECT_EQ(plist.value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
    const QVariantList names = plist.value(QStringLiteral("Names")).toList();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names.at(0).toString(), QStringLiteral("one"));
    EXPECT_EQ(names.at(1).toInt(), 2);
    // A nested dict reads as a QSettings group, so Width inside Window is reached with a slash.
    EXPECT_EQ(plist.value(QStringLiteral("Window/Width")).toInt(), 800);
    EXPECT_EQ(plist.value(QStringLiteral("Window/Title")).toString(), QStringLiteral("Vuvazove"));
}

TEST(PlistFormat, WriteKeepsEveryOtherKeyAndReadsBackTheSame)
{
    TestTree tree;
    const QString path = tree.Write(QStringLiteral("a.plist"), kApplePlist);
    {
        // The inner scope matters: the destructor of QSettings writes pending changes, so the file
        // is read only after this object is gone.
        QSettings plist(path, PlistFormat());
        plist.setValue(QStringLiteral("LanguageType"), 6);
        plist.setValue(QStringLiteral("When"), QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC));
    }
    const QByteArray written = ReadFile(path);
    EXPECT_TRUE(written.contains("<key>LanguageType</key>"));
    EXPECT_TRUE(written.contains("<integer>6</integer>"));
    EXPECT_TRUE(written.startsWith("<?xml"));
    EXPECT_TRUE(written.contains("<!DOCTYPE plist"));

    const QSettings again(path, PlistFormat());
    EXPECT_EQ(again.value(QStringLiteral("LanguageType")).toInt(), 6);
    EXPECT_FALSE(again.value(QStringLiteral("EnablePage")).toBool());
    EXPECT_EQ(again.value(QStringLiteral("KBLink_EN")).toString(), QStringLiteral("https://example.com/help?a=1&b=2"));
    EXPECT_EQ(again.value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
    EXPECT_EQ(again.value(QStringLiteral("Names")).toList().size(), 2);
    EXPECT_EQ(again.value(QStringLiteral("Window/Title")).toString(), QStringLiteral("Vuvazove"));
    EXPECT_EQ(again.value(QStringLiteral("When")).toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC));
}

TEST(PlistFormat, NotAPropertyListIsAFormatError)
{
    TestTree tree;
    const QString path = tree.Write(QStringLiteral("bad.plist"), "[General]\nLanguageType=3\n");
    const QSettings plist(path, PlistFormat());
    // INI text gives FormatError, and the key in it must not turn up either.
    EXPECT_EQ(plist.status(), QSettings::FormatError);
    EXPECT_FALSE(plist.contains(QStringLiteral("LanguageType")));
}
