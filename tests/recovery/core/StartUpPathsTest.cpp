/*
 * Checks how start-up turns the program's own folder into the paths it needs, and how it picks a
 * boot mode, recognises the start marker and hands over to the product's outer bundle. The path
 * tests build one app bundle nested in another inside a temporary tree and pass the inner MacOS
 * folder as the place the program runs from. Some calls return their result, while others fill the
 * global pApp, which the tests share, so the values left there depend on the order of calls.
 */
#include "platform/bundle/BundlePaths.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/StartUp.h"
#include "tests/support/TestTree.h"

#include "StartMarker.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// <tree>/Apps/<Product>.app/Contents/Resources/<Product>.app/Contents/MacOS
QString MakeBundle(TestTree& tree, const QString& product)
{
    // The product name appears twice, once for the outer bundle and once for the bundle inside its
    // Resources folder, so a path climbed to the wrong level differs from the right one even
    // though both bundles share a name.
    const QString contents = QStringLiteral("Apps/%1.app/Contents").arg(product);
    tree.MakeDir(contents + QStringLiteral("/Resources/%1.app/Contents/Resources").arg(product));
    return tree.MakeDir(contents + QStringLiteral("/Resources/%1.app/Contents/MacOS").arg(product));
}

} // namespace

TEST(StartUpPaths, EveryPathIsFoundByClimbingFromTheProgramFolder)
{
    TestTree tree;
    const QString exeDir = MakeBundle(tree, QStringLiteral("Vuvazove"));
    const QString product = tree.Path(QStringLiteral("Apps/Vuvazove.app/Contents"));
    const QString own = product + QStringLiteral("/Resources/Vuvazove.app/Contents");

    // The edition alone chooses the plist name: the bundle here is Vuvazove, yet the data edition
    // still yields DazuzevDodezirorer.plist. An edition that is neither of the two, such as 7,
    // yields just the folder. No plist is written to the tree, so the result cannot depend on the
    // file being there.
    EXPECT_EQ(AppPlistPath(exeDir, kPhotoEdition), product + QStringLiteral("/Resources/Vuvazove.plist"));
    EXPECT_EQ(AppPlistPath(exeDir, kDataEdition), product + QStringLiteral("/Resources/DazuzevDodezirorer.plist"));
    EXPECT_EQ(AppPlistPath(exeDir, 7), product + QStringLiteral("/Resources"));
    // Six levels up from the inner MacOS folder, past both bundles, lies the folder that holds the
    // product.
    EXPECT_EQ(OuterBundleParent(exeDir), tree.Path(QStringLiteral("Apps")));

    SetResourcePaths(exeDir);
    // Only this path lies in the outer bundle; the ones below belong to the inner bundle, which
    // holds the running program.
    EXPECT_EQ(pApp.m_strProductResourcesPath, product + QStringLiteral("/Resources"));
    EXPECT_EQ(pApp.m_strHeaderFilePath, own + QStringLiteral("/Resources/HeaderFile.cfg"));
    EXPECT_EQ(pApp.m_strHtmlHeadTemplatePath, own + QStringLiteral("/Resources/HeaderStartHTM"));
    EXPECT_EQ(pApp.m_strHtmlTailTemplatePath, own + QStringLiteral("/Resources/HeaderEndHTM"));
    EXPECT_EQ(pApp.m_strQuickLookHelperPath, own + QStringLiteral("/MacOS/Glimmet.app"));
    EXPECT_EQ(pApp.m_strKextPath, own + QStringLiteral("/MacOS/Vezizuv-driver.kext"));
}

TEST(StartUpPaths, SiblingsDependOnTheEdition)
{
    TestTree tree;
    const QString exeDir = MakeBundle(tree, QStringLiteral("Vuvazove"));
    const QString siblings = tree.Path(QStringLiteral("Apps/Vuvazove.app/Contents/Resources"));

    // Both passes write to the same pApp, so the photo edition goes first, before this test has
    // filled the fields that are expected to be empty.
    pApp.m_nEdition = kPhotoEdition;
    GetOtherAppsPlistPath(exeDir);
    EXPECT_EQ(pApp.m_strPhotoRepairAppPath, siblings + QStringLiteral("/Rureduzid.app"));
    EXPECT_EQ(pApp.m_strPhotoRepairPlistPath, siblings + QStringLiteral("/Rureduzid.app/Contents/Resources/VAVUDOvuz.plist"));
    EXPECT_EQ(pApp.m_strVideoRepairAppPath, siblings + QStringLiteral("/Deravidiv.app"));
    EXPECT_EQ(pApp.m_strVideoRepairPlistPath, siblings + QStringLiteral("/Deravidiv.app/Contents/Resources/Deravidiv.plist"));
    EXPECT_TRUE(pApp.m_strDriveMonitorAppPath.isEmpty());
    EXPECT_TRUE(pApp.m_strPromoAppPath.isEmpty());

    pApp.m_nEdition = kDataEdition;
    GetOtherAppsPlistPath(exeDir);
    EXPECT_EQ(pApp.m_strDriveMonitorAppPath, siblings + QStringLiteral("/Rididovev.app"));
    EXPECT_EQ(pApp.m_strPromoAppPath, siblings + QStringLiteral("/Lumacast.app"));
    EXPECT_EQ(pApp.m_strBootRecoveryAppPath, siblings + QStringLiteral("/Tarnwell.app"));
    // A sibling's plist need not carry its bundle's name, so it cannot be derived from the app
    // path.
    EXPECT_EQ(pApp.m_strDriveMonitorPlistPath,
              siblings + QStringLiteral("/Rididovev.app/Contents/Resources/RididovevSettings.plist"));
}

TEST(StartUpPaths, StagingFolderIsCreatedOnceAndFallsBackWhenItCannotBe)
{
    TestTree tree;
    const QString shared = tree.MakeDir(QStringLiteral("Shared")) + QLatin1Char('/');
    EXPECT_EQ(PrepareKextStagingFolder(shared), shared + QStringLiteral(".ZuderazKextTemp/"));
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral(".ZuderazKextTemp")).isDir());
    // A second call finds the folder already there and must return the same path rather than fall
    // back.
    EXPECT_EQ(PrepareKextStagingFolder(shared), shared + QStringLiteral(".ZuderazKextTemp/"));
    // The parent folder was never made, so the staging folder cannot be created and the shared
    // folder itself comes back, still ending in a slash.
    const QString missing = tree.Path(QStringLiteral("NoSuchParent/Shared/"));
    EXPECT_EQ(PrepareKextStagingFolder(missing), tree.Path(QStringLiteral("NoSuchParent/Shared")) + QLatin1Char('/'));
}

TEST(StartUp, BootModeFollowsTheRecoveryMarkers)
{
    TestTree tree;
    const QStringList markers = {tree.Path(QStringLiteral("rc.cdrom")), tree.Path(QStringLiteral("rc.cdrom.local")),
                                 tree.Path(QStringLiteral("sbin/rc.cdrom"))};
    EXPECT_EQ(DetectBootMode(markers), 16);
    // One marker out of three is enough, here the middle one, and it is an empty file, so its
    // existence counts and not its contents.
    tree.Write(QStringLiteral("rc.cdrom.local"), "");
    EXPECT_EQ(DetectBootMode(markers), 32);
}

TEST(StartUp, StartMarkerIsComparedWithoutCase)
{
    const QString marker = QString::fromLatin1(SUITE_START_MARKER);
    // The length is pinned so that left(23) below is exactly one character short; together with
    // the added x it shows that neither a prefix nor a longer string passes.
    ASSERT_EQ(marker.size(), 24);
    EXPECT_TRUE(HasStartMarker(marker));
    EXPECT_TRUE(HasStartMarker(marker.toLower()));
    EXPECT_TRUE(HasStartMarker(marker.toUpper()));
    EXPECT_FALSE(HasStartMarker(QString()));
    EXPECT_FALSE(HasStartMarker(marker + QLatin1Char('x')));
    EXPECT_FALSE(HasStartMarker(marker.left(23)));
}

TEST(StartUp, HandOverOpensTheProductBundle)
{
    TestTree tree;
    const QString exeDir = MakeBundle(tree, QStringLiteral("DazuzevDodezirorer"));
    const QString record = tree.Path(QStringLiteral("opened.txt"));
    // The outer bundle's executable is a script that leaves a file behind as proof that it ran.
    // The single quotes keep a path with spaces in one piece for the shell.
    tree.WriteScript(QStringLiteral("Apps/DazuzevDodezirorer.app/Contents/MacOS/DazuzevDodezirorer"),
                     QByteArray("echo opened > '") + record.toUtf8() + "'\n");
    HandOverToProductBundle(exeDir, kDataEdition);
    // The script runs in a process of its own, so its file may appear only some time after the
    // call returns.
    ASSERT_TRUE(WaitForFile(record, 5000));
    EXPECT_EQ(ReadFile(record), QByteArray("opened\n"));
}
