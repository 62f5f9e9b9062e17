/*
 * Sets up and inspects the state that page tests run on. Some helpers point the global pApp at a
 * settings plist and choose an edition, while others fill the global drive list with hand-made
 * records or by a rebuild from disk images. The lookups then walk that list, or a page's tiles, so
 * the list must be filled before they are called. The rest build an APFS volume record directly,
 * capture the text of a message dialog, or take a screenshot on request.
 */
#include "tests/recovery/pages/PageTestSupport.h"

#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "platform/plist/PlistFormat.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/APFSVol.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/widgets/DriveTile.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"
#include "tests/support/VolumeRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QDialog>
#include <QLabel>
#include <QSettings>
#include <QThread>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The record is zeroed, so every field not set here reads as 0. VolumeNamed and VolumeServedFrom
// find it only when parent is nonzero, because they treat parent 0 as not a volume.
tagDriveInfo* AppendDriveRecord(uint32_t id, uint32_t parent, const QString& path, const QString& name)
{
    auto* record = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    record->dwId = id;
    record->dwParentId = parent;
    record->dwDiskType = 1;
    record->llDiskSize = 64LL * 1024 * 1024;
    record->llSectorCount = 1000;
    record->llStartSector = 40;
    record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, path);
    record->dwNameLength = PutUtf16(record->wszDisplayName, 128, name);
    AppendToDriveList(record);
    return record;
}

QString FixturePath(const std::string& path)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/") + QString::fromStdString(path);
}

void StartDataEditionIn(const QString& folder)
{
    pApp.m_strAppPlistPath = folder + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, false, true);
    pApp.m_nEdition = 16;
}

void StartDataEditionForEveryKind(const QString& folder)
{
    pApp.m_strAppPlistPath = folder + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    pApp.m_bImageSource = 0;
    pApp.m_bFileFilterMode = 0;
    // All recover types are cleared before the first is switched on, so choices left in pApp by an
    // earlier test do not carry over.
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;
}

QString DiskFolder()
{
    static TestTree tree;
    // The static initializer runs the script once per process, and later calls return the same
    // folder. A failing script marks the test that made the first call as failed, yet the path is
    // still returned.
    static const QString folder = [] {
        const QString path = tree.MakeDir(QStringLiteral("disks"));
        const int status =
            QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/make_scan_disks.sh"), {path});
        EXPECT_EQ(status, 0);
        return path;
    }();
    return folder;
}

void UseDiskFolder()
{
    DiskFacts::SetImageFolder(DiskFolder());
    BuildDriveList();
}

void ListNoDisk()
{
    DiskFacts::SetSystemDisks({QStringLiteral("none attached")});
    BuildDriveList();
}

tagDriveInfo* VolumeNamed(const QString& name)
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId != 0 && Utf16Text(record->wszDisplayName, record->dwNameLength, 128) == name)
            return record;
    }
    return nullptr;
}

const tagDriveInfo* VolumeServedFrom(const QString& image)
{
    // Comparing QFileInfo objects matches file locations rather than raw strings, so the image may
    // be spelled differently from the resolved device path.
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        if (r->dwParentId != 0 && QFileInfo(DeviceNames::Resolve(DevicePathOf(r))) == QFileInfo(image))
            return r;
    return nullptr;
}

CustomDriveWidget* TileOfRecord(DriveListWindow* page, const tagDriveInfo* record)
{
    // Tiles carry the record id as decimal text, so id 12 matches "12". A null record matches no
    // tile and gives nullptr.
    for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles))
        if (record && tile->GetCustomDriveID() == QString::number(record->dwId))
            return tile;
    return nullptr;
}

// Fills the caller's record from a container image and returns false if no short path or no volume
// is found. Stored lengths count bytes, not characters: the name "Data" gives 8.
bool ApfsVolumeRecord(const QString& container, const QString& name, tagDriveInfo* drive, long long startSector)
{
    std::memset(drive, 0, sizeof *drive);
    std::memcpy(drive->wszDisplayName, name.utf16(), static_cast<size_t>(name.size()) * 2);
    drive->dwNameLength = static_cast<uint32_t>(name.size() * 2);
    const QString devicePath = RecordPathTo(container);
    if (devicePath.isEmpty()) {
        ADD_FAILURE() << "no short path to " << container.toStdString();
        return false;
    }
    std::memcpy(drive->wszDevicePath, devicePath.utf16(), static_cast<size_t>(devicePath.size()) * 2);
    drive->dwDevicePathLength = static_cast<uint32_t>(devicePath.size() * 2);
    drive->bFileSystem = 6;
    drive->dwParentId = 1;
    drive->dwDiskType = 1;
    drive->dwSectorMultiplier = 1;
    drive->bAPFSVolume = 1;
    drive->llStartSector = static_cast<uint64_t>(startSector);
    // Counts the 512-byte sectors from the start sector to the end of the file: a 1 MiB image
    // starting at 40 gives 2048 - 40 = 2008.
    drive->llSectorCount = QFile(container).size() / 512 - startSector;
    APFSVol& apfs = pApp.m_apfsVol;
    apfs.InitNXSBList(1);
    QString path = devicePath;
    if (!apfs.ValidateContainerSuperBlocks(path.data(), startSector) || !apfs.m_pVolumeEntryHead)
        return false;
    std::memcpy(&drive->APFSVolumeEntry, apfs.m_pVolumeEntryHead, sizeof drive->APFSVolumeEntry);
    // Only the first volume entry is copied, and its link is cut so the record does not point into
    // the list held by the shared pApp.m_apfsVol.
    drive->APFSVolumeEntry.pNext = nullptr;
    drive->dwVolumeIndex = drive->APFSVolumeEntry.dwVolumeIndex;
    drive->bFileVault = drive->APFSVolumeEntry.bEncrypted;
    return true;
}

void WritePageKeys(const QString& plistPath, bool enablePage, bool deepScanSlider)
{
    // QSettings writes pending changes when destroyed, so the keys are in the file by the time
    // this returns.
    QSettings plist(plistPath, PlistFormat());
    plist.setValue(QStringLiteral("EnablePage"), enablePage);
    plist.setValue(QStringLiteral("DeepScanSlider"), deepScanSlider);
}

void UsePageKeys(const WidgetTestState& state, bool enablePage, bool deepScanSlider)
{
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, enablePage, deepScanSlider);
}

void CatchNextMessage(QString* text)
{
    // The handler runs later, when the dialog is up, so text must stay alive until then. Text
    // edits take precedence; labels are read only if those yield nothing, each followed by a
    // newline.
    AnswerNextModal([text](QDialog* dialog) {
        text->clear();
        for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            *text += edit->toPlainText();
        if (text->isEmpty()) {
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                *text += label->text() + QLatin1Char('\n');
        }
        dialog->done(QDialog::Rejected);
    });
}

void Shot(const QString& name)
{
    const QString folder = qEnvironmentVariable("SUITE_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    // Let the windows paint first.
    WaitFor([] { return false; }, 700);
    // The wait condition above is never true, so it lasts the full 700. The exit status is
    // ignored, so a failed capture does not fail the test.
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + name + QStringLiteral(".png")});
}
