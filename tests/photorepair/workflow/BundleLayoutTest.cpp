#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/BrowseRepair.h"
#include "platform/bundle/BundleLauncher.h"
#include "recovery/core/Edition.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/StartUp.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString FolderOf(const char* program)
{
    return QFileInfo(QString::fromUtf8(program)).absolutePath();
}

// The same existing file, however the two paths reach it.
::testing::AssertionResult SameFile(const QString& a, const QString& b)
{
    const QString left = QFileInfo(a).canonicalFilePath();
    if (left.isEmpty())
        return ::testing::AssertionFailure() << a.toStdString() << " does not exist";
    if (left != QFileInfo(b).canonicalFilePath())
        return ::testing::AssertionFailure() << a.toStdString() << " is not " << b.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// Each program of the built bundle works out its siblings' bundles and
// property lists from its own folder: the bundles hold a program to start,
// and a language list written by one program is the list the other reads.
TEST(BundleLayout, EveryProgramFindsItsSiblingsInTheBuiltBundle)
{
    ZuderazTalwickApp photo;
    SetSiblingPaths(photo, FolderOf(RUREDUZID_PROGRAM));
    const QString videoList = FolderOf(DERAVIDIV_PROGRAM) + QStringLiteral("/../Resources/Deravidiv.plist");
    const QString recoveryList = AppPlistPath(FolderOf(VUVAZOVE_PROGRAM), kPhotoEdition);

    EXPECT_TRUE(SameFile(BundleExecutable(photo.m_VideoRepairAppPath), DERAVIDIV_PROGRAM));
    EXPECT_FALSE(BundleExecutable(photo.m_VovirUdarorudAppPath).isEmpty());
    EXPECT_TRUE(SameFile(photo.m_VovirUdarorudPlistPath, recoveryList));
    EXPECT_TRUE(SameFile(photo.m_VideoRepairPlistPath, videoList));
    EXPECT_TRUE(QFileInfo(photo.m_ResourcePath + QStringLiteral("/PhotoTranslation/DE/LANG_DE.qm")).isFile());

    const struct
    {
        unsigned char edition;
        const char* program;
    } editions[] = {{kPhotoEdition, VUVAZOVE_PROGRAM}, {kDataEdition, VUVAZOVE_DATA_PROGRAM}};
    const unsigned char edition = pApp.m_nEdition;
    for (const auto& e : editions) {
        pApp.m_nEdition = e.edition;
        GetOtherAppsPlistPath(FolderOf(e.program));
        SCOPED_TRACE(e.program);
        // The photo-repair bundle opens with its launcher, which starts the program.
        EXPECT_FALSE(BundleExecutable(pApp.m_strPhotoRepairAppPath).isEmpty());
        EXPECT_TRUE(SameFile(pApp.m_strPhotoRepairAppPath + QStringLiteral("/Contents/Resources/Rureduzid.app/Contents/MacOS/Rureduzid"),
                             RUREDUZID_PROGRAM));
        EXPECT_TRUE(SameFile(BundleExecutable(pApp.m_strVideoRepairAppPath), DERAVIDIV_PROGRAM));
        EXPECT_TRUE(SameFile(pApp.m_strPhotoRepairPlistPath, photo.m_LinkPlistPath));
        EXPECT_TRUE(SameFile(pApp.m_strVideoRepairPlistPath, videoList));
    }
    pApp.m_nEdition = edition;
}
