/*
 * Points the global state at a settings file of the test's own and the imaging source folder, then
 * builds the drive list from it. TearDown clears the chosen drive and the folder, but leaves the
 * edition and the list as the test left them.
 */
#pragma once

#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

// The data edition's windows with the imaging source served as the only disk.
class ImagingSourceWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, false);
        // Must come before BuildDriveList(), which lists the disks of this folder.
        DiskFacts::SetImageFolder(ImagingSourceFolder());
        BuildDriveList();
    }
    void TearDown() override
    {
        pApp.m_pCurrentDrive = nullptr;
        DiskFacts::SetImageFolder(QString());
    }

    WidgetTestState m_state;
    TestTree m_tree;
};
