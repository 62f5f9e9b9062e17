/*
 * The first test switches through seven languages, calls the page's eight help and support
 * handlers in each, and compares the URLs a catcher collects with the ones expected. The link
 * texts come from a plist written into a temporary tree, whose path goes into the shared pApp
 * before the window is built. The second test asks the link functions directly, with a plist that
 * holds no links. Both clear the plist path at the end, as pApp outlives them.
 */
#include "recovery/chrome/HelpLinks.h"
#include "recovery/pages/MainWindow.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QByteArray Links()
{
    QByteArray body;
    for (const char* code : {"EN", "DE", "FR", "IT", "ES", "JA", "CN"}) {
        const QByteArray c(code);
        body += "<key>EmailToSupport_" + c + "</key><string>support-" + c.toLower() + "@example.com</string>"
                "<key>ViewSupportLink_" + c + "</key><string>https://example.com/" + c + "/support</string>"
                "<key>SubmitEnquiryLink_" + c + "</key><string>https://example.com/" + c + "/enquiry?a=1&amp;b=2</string>"
                "<key>KBLink_" + c + "</key><string>https://example.com/" + c + "/kb#top</string>"
                "<key>CompareEditionLink_" + c + "</key><string>https://example.com/" + c + "/compare</string>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body
           + "<key>EnablePage</key><true/></dict>\n</plist>\n";
}

} // namespace

TEST(HelpLinks, EveryLinkOfEveryLanguageReachesTheUrlHandler)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("DazuzevDodezirorer.plist"), Links());
    // An install path that a hand-made URL would break.
    pApp.m_strProductResourcesPath = tree.MakeDir(QStringLiteral("My Apps #1 100%/Resources"));
    UrlCatcher catcher({"file", "https", "mailto"});
    MainWindow page;
    // The loop index picks both the code here and the LanguageType, so this order has to match the
    // numeric order of the enum.
    const char* const codes[] = {"EN", "DE", "FR", "IT", "ES", "JA", "CN"};
    for (int language = 0; language < LanguageCount; ++language) {
        SetLanguage(LanguageType(language));
        const QString code = QLatin1String(codes[language]);
        const QString folder = pApp.m_strProductResourcesPath + QStringLiteral("/help_") + code.toLower();
        // Within this loop page is a file name and hides the window; the calls after it use the
        // window again.
        for (const char* page : {"User_Interface.htm", "Vuvazove_Help.htm", "Recovering_Data_from_Crashed_Computer.htm"})
            tree.Write(QStringLiteral("My Apps #1 100%/Resources/help_") + code.toLower() + QLatin1Char('/')
                           + QLatin1String(page),
                       "<html></html>");
        // Emptied for each language, so that indices 0 to 7 below follow the order of the eight
        // calls.
        catcher.urls.clear();
        page.OpenHelp();
        page.OpenMainHelp();
        page.OnRecoveryFromNonBootingMacActionWindow();
        page.OnEmailSupport();
        page.OnViewSupport();
        page.OnGenerateTicket();
        page.OnKnowledgeBase();
        page.OnCompareEditionWindow();
        // Stops the test on a wrong count, because the checks below index the list up to 7.
        ASSERT_EQ(catcher.urls.size(), 8) << language;
        // Comparing local paths shows that the space, # and % of the folder survive: a raw # would
        // start a fragment and a raw % an escape.
        EXPECT_EQ(catcher.urls[0].toLocalFile(), folder + QStringLiteral("/User_Interface.htm"));
        EXPECT_EQ(catcher.urls[1].toLocalFile(), folder + QStringLiteral("/Vuvazove_Help.htm"));
        EXPECT_EQ(catcher.urls[2].toLocalFile(), folder + QStringLiteral("/Recovering_Data_from_Crashed_Computer.htm"));
        EXPECT_EQ(catcher.urls[3].toString(), QStringLiteral("mailto:support-%1@example.com").arg(code.toLower()));
        EXPECT_EQ(catcher.urls[4].toString(), QStringLiteral("https://example.com/%1/support").arg(code));
        // The plist holds &amp;amp; in its XML text, which has to arrive as a plain & in the
        // query.
        EXPECT_EQ(catcher.urls[5].toString(), QStringLiteral("https://example.com/%1/enquiry?a=1&b=2").arg(code));
        EXPECT_EQ(catcher.urls[6].toString(), QStringLiteral("https://example.com/%1/kb#top").arg(code));
        EXPECT_EQ(catcher.urls[7].toString(), QStringLiteral("https://example.com/%1/compare").arg(code));
    }
    // The Help Topics entry of the menu bar goes the same way.
    SetLanguage(LanguageEnglish);
    catcher.urls.clear();
    page.m_pHelpTopicsAction->trigger();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), pApp.m_strProductResourcesPath + QStringLiteral("/help_en/Vuvazove_Help.htm"));
    pApp.m_strAppPlistPath.clear();
}

TEST(HelpLinks, MissingKeysGiveBareMailtoAndNoWebLink)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("empty.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n");
    // The mailto: prefix is there even without an address, so an empty result cannot be used to
    // detect a missing mail key, unlike with the web link below.
    EXPECT_EQ(GetEmailSupport(), QStringLiteral("mailto:"));
    EXPECT_TRUE(GetKnowledgebase().isEmpty());
    EXPECT_EQ(HelpFolder(), QStringLiteral("help_en"));
    pApp.m_strAppPlistPath.clear();
}
