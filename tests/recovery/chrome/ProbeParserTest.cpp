#include "platform/tools/MacToolStandIns.h"
#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/chrome/DefaultBrowser.h"
#include "recovery/chrome/SystemProbes.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"
#include "recovery/core/SettingsStores.h"

#include <gtest/gtest.h>

TEST(SwVers, ProductVersionIsTheTrimmedSecondPart)
{
    // Blanks around the number are dropped, so "   11.2.3  " gives "11.2.3". A label without a
    // colon, a label with nothing after it and empty text all give an empty string.
    const struct { const char* text; const char* version; } cases[] = {
        {"ProductName:\tMac OS X\nProductVersion:\t10.15.7\nBuildVersion:\t19H2\n", "10.15.7"},
        {"ProductVersion:   11.2.3  \n", "11.2.3"},
        {"ProductVersion\n", ""},
        {"ProductVersion:\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductVersionFromSwVers(QString::fromUtf8(c.text)), QString::fromUtf8(c.version)) << c.text;
    // The stand-in prints the running system in the same layout.
    EXPECT_FALSE(ProductVersionFromSwVers(QString::fromUtf8(SwVersStandIn({}).text)).isEmpty());
}

TEST(Csrutil, StatusAndFilesystemProtectionsDecide)
{
    // Both lines must agree before protection counts as on. A filesystem line saying disabled
    // overrides an enabled status (11.2), but one saying enabled can't rescue a disabled status
    // (10.14). Text without a status line counts as off.
    const struct { const char* version; const char* text; bool enabled; } cases[] = {
        {"10.15.7", "System Integrity Protection status: enabled.\n", true},
        {"11.2", "System Integrity Protection status: enabled (Custom Configuration).\n\nConfiguration:\n"
                 "\tFilesystem Protections: disabled\n", false},
        {"12.6", "System Integrity Protection status: enabled (Custom Configuration).\n"
                 "\tFilesystem Protections: enabled\n", true},
        {"10.14", "System Integrity Protection status: disabled.\n\tFilesystem Protections: enabled\n", false},
        {"10.13.6", "csrutil: failed\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsSipVersionInRange(QString::fromUtf8(c.version))) << c.version;
        EXPECT_EQ(IsSipStatusEnabled(QString::fromUtf8(c.text).split(QLatin1Char('\n'))), c.enabled) << c.text;
    }
    // The range has two ends: 10.13.6 and 12.6 above are inside, 10.12.6 and 13.1 are outside. An
    // empty version is outside too.
    for (const char* outside : {"10.12.6", "13.1", "", "22.04"})
        EXPECT_FALSE(IsSipVersionInRange(QString::fromUtf8(outside))) << outside;
    EXPECT_FALSE(IsSipStatusEnabled(CsrutilStandIn({QStringLiteral("status")}).Lines()));
    // On this system the gate alone says no: the probe is false.
    EXPECT_FALSE(IsSIPEnabled());
}

TEST(LaunchServicesDump, FirstWebLinkHandlerGivesTheBrowserName)
{
    // The name comes from the role on the line before the web scheme, or on the same line. It is
    // the last dotted part of the identifier without a trailing digit, so "com.example.browser2"
    // gives "browser". Two full identifiers have names of their own: com.google.chrome gives
    // "Google Chrome", while com.example.Chrome gives just "Chrome".
    const struct { const char* dump; const char* name; } cases[] = {
        // https listed first also matches.
        {"{\n    LSHandlers = (\n        {\n            LSHandlerRoleAll = \"com.google.chrome\";\n"
         "            LSHandlerURLScheme = https;\n        },\n", "Google Chrome"},
        {"        {\n            LSHandlerRoleAll = \"org.mozilla.firefox\";\n            LSHandlerURLScheme = http;\n", "firefox"},
        {"LSHandlerRoleAll = \"com.example.browser2\";\nLSHandlerURLScheme = http;\n", "browser"},
        {"LSHandlerRoleAll = \"com.microsoft.explorer\";\nLSHandlerURLScheme = http;\n", "Internet Explorer"},
        {"LSHandlerRoleAll = \"com.example.Chrome\";\nLSHandlerURLScheme = http;\n", "Chrome"},
        // The role line is missing before the scheme line.
        {"LSHandlerContentType = public.html;\nLSHandlerURLScheme = http;\n", ""},
        // The scheme line comes first: the line before it is empty.
        {"LSHandlerURLScheme = http;\nLSHandlerRoleAll = \"org.mozilla.firefox\";\n", ""},
        // Both on one line.
        {"{ LSHandlerRoleAll = \"com.apple.safari\"; LSHandlerURLScheme = http; }\n", "safari"},
        // A name with a quote in it ends at the quote.
        {"LSHandlerRoleAll = \"org.ev\"il.browser\";\nLSHandlerURLScheme = http;\n", "ev"},
        {"LSHandlerRoleAll = \"...\";\nLSHandlerURLScheme = http;\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultBrowserFromDump(QString::fromUtf8(c.dump)), QString::fromUtf8(c.name)) << c.dump;
}

TEST(LaunchServicesDump, StandInSpeaksTheDumpLayoutOfTheXdgBrowser)
{
    TestTree tree;
    tree.Write(QStringLiteral("config/mimeapps.list"),
               "[Added Associations]\nx-scheme-handler/http=other.desktop;\n"
               "[Default Applications]\ntext/html=x.desktop\nx-scheme-handler/http=org.mozilla.firefox.desktop;\n");
    // The environment belongs to the whole process, so the old value is put back before the
    // checks.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", tree.Path(QStringLiteral("config")).toUtf8());
    const ToolOutput dump = DefaultsStandIn(
        {QStringLiteral("read"), QStringLiteral("/Users/me/Library/Preferences/com.apple.LaunchServices")});
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_EQ(DefaultBrowserFromDump(QString::fromUtf8(dump.text)), QStringLiteral("firefox"));
    EXPECT_EQ(DefaultsStandIn({QStringLiteral("write"), QStringLiteral("x")}).exitCode, 1);
}

TEST(VersionRecord, WrittenOnceWithTypeAndNumber)
{
    WidgetTestState state;
    // The edition is set before the record is written; with edition 0, at the end of the test, the
    // version number is empty.
    pApp.m_nEdition = 16;
    EXPECT_FALSE(VersionRecordExists());
    ApplicationInfoSettings();
    EXPECT_TRUE(VersionRecordExists());
    // The store is opened again by name, so the values are read from what was saved. The file name
    // gets ".plist" added to the full store name, after its own ".db".
    const auto record = OpenSettingsStore(QStringLiteral("apple"), QStringLiteral("VeduZezadavoRora.db"));
    EXPECT_TRUE(record->fileName().endsWith(QStringLiteral("/apple/VeduZezadavoRora.db.plist")));
    EXPECT_EQ(record->value(QStringLiteral("VInfoType")).toString(), QStringLiteral("Major"));
    EXPECT_EQ(record->value(QStringLiteral("VNo")).toString(), QStringLiteral("16.3.0.0"));
    EXPECT_FALSE(record->contains(QStringLiteral("VUpdate")));
    pApp.m_nEdition = 0;
    EXPECT_TRUE(GetVerNo().isEmpty());
}
