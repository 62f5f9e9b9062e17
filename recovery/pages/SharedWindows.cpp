/*
 * Builds the shared engines and windows held in pApp, then runs the start-up work that follows
 * them. MakeOnce fills only pointers that are still null, so a repeated call keeps existing
 * objects, but the hiding, the update check and CreateList run again on each call.
 */
#include "recovery/pages/SharedWindows.h"

#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/chrome/SystemProbes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/update/UpdatePreference.h"

#include <QSettings>

#include <type_traits>

template <typename Pointer>
static void MakeOnce(Pointer& member)
{
    // The class to build comes from the pointer itself: dereferencing it yields a reference type,
    // which new cannot create, so the reference is stripped first.
    if (!member)
        member = new std::remove_reference_t<decltype(*member)>(nullptr);
}

void AllocSharedWindows(bool withDrivePage)
{
    MakeOnce(pApp.m_pAPFSEngine);
    MakeOnce(pApp.m_pNTFileSys);
    MakeOnce(pApp.m_pDosPartition);
    MakeOnce(pApp.m_pExFAT);
    MakeOnce(pApp.m_pT2M1ChipEngine);
    MakeOnce(pApp.m_pResultsWindow);
    MakeOnce(pApp.m_pMacFileSys);
    if (withDrivePage)
        MakeOnce(pApp.m_pDriveListWindow);
    // The Create Image, Preferences and update pointers get no MakeOnce here and are used below
    // without a null check, so they must be set once this returns.
    MainWindowFrame::AllocMemory();
    if (pApp.m_nEdition == 32) {
        MakeOnce(pApp.m_pScanPhysicalDisk);
        pApp.m_pScanPhysicalDisk->hide();
    }
    pApp.m_pResultsWindow->hide();
    if (withDrivePage)
        pApp.m_pDriveListWindow->hide();
    pApp.m_pCreateImage->hide();
    pApp.m_pPreferencesWindow->hide();

    if (!VersionRecordExists())
        ApplicationInfoSettings();
    // The periodic check runs hidden and shows itself only with an offer.
    pApp.m_pUpdatePreference->OnCheckUpdateInitially();
    pApp.m_pUpdatePreference->hide();
    pApp.CreateList();
    // The feedback survey's own first start: it may ask until the person
    // says otherwise, and an answer already given stays.
    const auto options = OpenOptionsStore();
    // The key's presence is tested, not its value, so a stored false is kept.
    if (!options->contains(QStringLiteral("FeedbackPageShow")))
        options->setValue(QStringLiteral("FeedbackPageShow"), true);
}
