/*
 * Follows the interface language from its stored number to translated text. ReadLanguageType and
 * SetOtherAppsLanguageTypes are tried on small plist files written to a temporary tree.
 * PlanCatalogues yields an ordered list of load and install steps, which Describe turns into
 * strings so that a whole plan, order included, can be compared at once. LoadCatalogues is then
 * run on the bundle's real resources, and its effect is read back through the translators.
 */
#include "platform/plist/PlistFormat.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/StartUp.h"
#include "recovery/core/Translations.h"
#include "tests/support/TestTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The body goes in unescaped, so it must consist of complete key and value elements.
QByteArray Plist(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

// A step becomes verb, folder and file parted by blanks, such as "load /Translation/FR qt_fr". A
// step with an empty file name keeps the blank at its end.
QStringList Describe(const QList<CatalogueStep>& plan)
{
    QStringList out;
    for (const CatalogueStep& s : plan)
        out << (s.install ? QStringLiteral("install ") : QStringLiteral("load ")) + s.folder + QLatin1Char(' ')
                   + s.file;
    return out;
}

// These are the resources of the inner application, which itself lies in the Resources folder of
// the outer bundle.
const QString kOwnResources = QStringLiteral(SUITE_BUNDLE_DIR)
                              + QStringLiteral("/Vuvazove.app/Contents/Resources/Vuvazove.app/Contents/Resources");

} // namespace

TEST(LanguageType, ReadsAsZeroWhenMissingOrNotANumber)
{
    TestTree tree;
    EXPECT_EQ(ReadLanguageType(tree.Path(QStringLiteral("missing.plist"))), 0);
    // Text that is no number gives 0 just as a missing file does, so a caller cannot tell either
    // from a stored 0.
    EXPECT_EQ(ReadLanguageType(tree.Write(QStringLiteral("a.plist"), Plist("<key>LanguageType</key><string>abc</string>"))), 0);
    EXPECT_EQ(ReadLanguageType(tree.Write(QStringLiteral("b.plist"), Plist("<key>LanguageType</key><integer>3</integer>"))), 3);
    // Reading must not leave a new file behind.
    EXPECT_FALSE(QFile::exists(tree.Path(QStringLiteral("missing.plist"))));
}

// Three siblings cover the cases: photo holds the key and changes from 0 to 3, video lacks the key
// and stays as it is, and monitor has no file and gets none.
TEST(LanguageType, SiblingsThatHoldTheKeyReceiveTheStoredValue)
{
    TestTree tree;
    pApp.m_nEdition = kDataEdition;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist("<key>LanguageType</key><integer>3</integer>"));
    pApp.m_strPhotoRepairPlistPath =
        tree.Write(QStringLiteral("photo.plist"),
                   Plist("<key>LanguageType</key><integer>0</integer><key>KBLink_EN</key><string>x</string>"));
    const QByteArray withoutKey = Plist("<key>KBLink_EN</key><string>y</string>");
    pApp.m_strVideoRepairPlistPath = tree.Write(QStringLiteral("video.plist"), withoutKey);
    pApp.m_strDriveMonitorPlistPath = tree.Path(QStringLiteral("monitor.plist"));

    SetOtherAppsLanguageTypes();

    const QSettings photo(pApp.m_strPhotoRepairPlistPath, PlistFormat());
    EXPECT_EQ(photo.value(QStringLiteral("LanguageType")).toInt(), 3);
    // The other key survives, so the write replaces one value and not the whole file.
    EXPECT_EQ(photo.value(QStringLiteral("KBLink_EN")).toString(), QStringLiteral("x"));
    // Raw bytes are compared, so even rewriting the file with equal values in another layout would
    // fail here.
    EXPECT_EQ(ReadFile(pApp.m_strVideoRepairPlistPath), withoutKey);
    EXPECT_FALSE(QFile::exists(pApp.m_strDriveMonitorPlistPath));
}

// English has no Qt catalogue of its own in the plan, hence one load step against two for the
// other languages. Its install step carries an empty file name, which leaves the blank at the end
// of the last string.
TEST(Catalogues, EnglishPreloadsEveryOtherLanguageAndInstallsEnglish)
{
    GlobalApp app;
    EXPECT_EQ(Describe(PlanCatalogues(app)),
              (QStringList{
                  "load /Translation/EN LANG_EN",
                  "load /Translation/FR LANG_FR", "load /Translation/FR qt_fr",
                  "load /Translation/DE LANG_DE", "load /Translation/DE qt_de",
                  "load /Translation/IT LANG_IT", "load /Translation/IT qt_it",
                  "load /Translation/ES LANG_ES", "load /Translation/ES qt_es",
                  "load /Translation/JA LANG_JA", "load /Translation/JA qt_ja",
                  "load /Translation/CN LANG_CN", "load /Translation/CN qt_zh_CN",
                  "install /Translation/EN ",
              }));
}

// Qt searches the translator installed last first. With LANG_DE installed after qt_de, the
// program's own texts take precedence over Qt's.
TEST(Catalogues, TheChosenLanguageIsSkippedInPreloadAndInstalledQtFirst)
{
    GlobalApp app;
    app.m_bGerman = 1;
    EXPECT_EQ(Describe(PlanCatalogues(app)),
              (QStringList{
                  "load /Translation/EN LANG_EN",
                  "load /Translation/FR LANG_FR", "load /Translation/FR qt_fr",
                  "load /Translation/IT LANG_IT", "load /Translation/IT qt_it",
                  "load /Translation/ES LANG_ES", "load /Translation/ES qt_es",
                  "load /Translation/JA LANG_JA", "load /Translation/JA qt_ja",
                  "load /Translation/CN LANG_CN", "load /Translation/CN qt_zh_CN",
                  "install /Translation/DE qt_de", "install /Translation/DE LANG_DE",
              }));
    // German is cleared first so that a single language flag is set when the second plan is made.
    app.m_bGerman = 0;
    app.m_bChinese = 1;
    const QStringList chinese = Describe(PlanCatalogues(app));
    EXPECT_EQ(chinese.mid(chinese.size() - 2),
              (QStringList{"install /Translation/CN qt_zh_CN", "install /Translation/CN LANG_CN"}));
    EXPECT_FALSE(chinese.contains(QStringLiteral("load /Translation/CN LANG_CN")));
}

TEST(Catalogues, BundleCataloguesLoadAndTheChosenOneTranslates)
{
    GlobalApp app;
    app.m_bChinese = 1;
    LoadCatalogues(app, kOwnResources);
    EXPECT_EQ(strAppPath, kOwnResources);
    EXPECT_EQ(TranslatorPath, kOwnResources + QStringLiteral("/Translation/CN"));
    // This lookup goes through the installed translators, so the Chinese text proves the install
    // and not just the load.
    EXPECT_EQ(QCoreApplication::translate("QWaitClass", "Photo Recovery"), QStringLiteral("照片恢复"));
    // Preloaded but not installed.
    EXPECT_EQ(app.m_translatorDE.translate("QWaitClass", "Photo Recovery"), QStringLiteral("Fotowiederherstellung"));
    EXPECT_FALSE(app.m_translatorEN.isEmpty());
    // The plan has no Qt catalogue for English, so this translator stays empty while the Chinese
    // one is filled.
    EXPECT_TRUE(app.m_translatorQtEN.isEmpty());
    EXPECT_FALSE(app.m_translatorQtCN.isEmpty());
    // Installed translators serve the whole process, so they are taken out again before later
    // tests ask for texts. Removing one that was never installed does nothing.
    for (int language = 0; language < LanguageCount; ++language) {
        QCoreApplication::removeTranslator(&app.translatorQt(language));
        QCoreApplication::removeTranslator(&app.translatorApp(language));
    }
}
