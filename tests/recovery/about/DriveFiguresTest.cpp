// The drive-information figures that come from the drive list (APFS
// containers) and from the optical engine's records (discs).
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include "platform/tools/DiskToolStandIns.h"
#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/about/DriveInformationDlg.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"

#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace {

constexpr long long kGiB = 1LL << 30;
// With 4096-byte blocks this is 262144, the factor that turns the GiB figures of a case into the
// block counts a record holds.
constexpr uint64_t kBlocksPerGiB = uint64_t(kGiB) / 4096;

// One volume of a case, in whole GiB. A quota or reserve of 0 stands for a volume without one.
struct Volume
{
    uint32_t container = 7, index = 0;
    uint64_t quotaGiB = 0, reserveGiB = 0, usedGiB = 0;
};

// A 500 GiB container (512-byte sectors) whose volumes are listed as the
// drive list keeps them; the first volume is the one asked about.
class ContainerList
{
public:
    // Links the records into a list headed by pDriveListStart, in the order given, and keeps the
    // old head for the destructor. The vector must not be empty, because Selected() takes the
    // first record.
    explicit ContainerList(const std::vector<Volume>& volumes)
    {
        m_saved = pDriveListStart;
        tagDriveInfo* previous = nullptr;
        for (const Volume& v : volumes) {
            tagDriveInfo& r = m_records.emplace_back();
            // The zeroes also end the list at the last record and terminate the display name,
            // which is copied below without its terminator.
            std::memset(&r, 0, sizeof r);
            r.dwParentId = 1;
            r.bAPFSVolume = 1;
            r.bFileSystem = 6;
            r.dwAPFSContainer = v.container;
            r.dwAPFSVolume = v.index;
            r.llSectorCount = 500 * kGiB / 512;
            std::strcpy(r.szSizeText, "500 GB");
            std::strcpy(r.szVolumeIdentifier, "disk3s1");
            std::char_traits<char16_t>::copy(r.wszDisplayName, u"Data", 4);
            _APFSVolumeEntry& e = r.APFSVolumeEntry;
            e.dwContainerId = v.container;
            e.dwVolumeIndex = v.index;
            e.dwBlockSize = 4096;
            e.qwQuotaBlocks = v.quotaGiB * kBlocksPerGiB;
            e.qwReserveBlocks = v.reserveGiB * kBlocksPerGiB;
            e.qwAllocBlocks = v.usedGiB * kBlocksPerGiB;
            e.qwNumFiles = 1234;
            e.qwNumDirectories = 56;
            // The first record becomes the list head; each later one is hung on the record before
            // it.
            e.dwVolumeOid = 1026;
            (previous ? previous->pNext : pDriveListStart) = &r;
            previous = &r;
        }
    }
    ~ContainerList() { pDriveListStart = m_saved; }
    tagDriveInfo* Selected() { return &m_records.front(); }

private:
    // A deque keeps its elements in place when it grows at the end, so the pNext links and the
    // list head stay valid; a vector could move them.
    std::deque<tagDriveInfo> m_records;
    tagDriveInfo* m_saved;
};

// Formats expected sizes with the dialog's own function, so the cases test the arithmetic and not
// the wording of a size.
QString Gib(long long n)
{
    return DriveInformationDlg::GetSize(n * kGiB);
}

}  // namespace

// Runs each container layout through GetDriveDetails and compares the size entries, the usage
// gauge and the fixed details.
TEST(DriveFigures, ApfsContainerCases)
{
    WidgetTestState state;
    // Replaces diskutil with a fixed answer, whose three lines must come out at the end of the
    // second tab with their padding removed.
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), [](const QStringList&) {
        return ToolOutput::Printed(QStringLiteral("   Partition Type:            Apple_APFS\n"
                                                  "   Protocol:                  SATA\n"
                                                  "   Ejectable:                 No\n"));
    });
    struct Case
    {
        const char* what;
        std::vector<Volume> volumes;
        // Empty when no size entry is expected at all.
        QStringList entries; // the size entries of the Device Details tab, in order
        int percent;
    };
    // Worked figures in GiB. In the first case 500 - 20 - 100 leaves 380, and the 300 used in
    // container 8 does not count; 120 of 500 is 24 percent. In the second, the other volume counts
    // with its reserve of 10, not its use of 20: 500 - 20 - 10 = 470. In the fourth, 500 - 10 -
    // 100 leaves a pool of 390, below the quota of 400, so 390 - 20 = 370 is available, while the
    // percentage is still taken of the quota: 20 of 400 is 5.
    const Case cases[] = {
        {"no reserve anywhere: capacity less every volume's use",
         {{7, 0, 0, 0, 20}, {7, 1, 0, 0, 100}, {8, 0, 0, 0, 300}},
         {"Drive Capacity : " + Gib(500), "Available Space : " + Gib(380)}, 24},
        {"a sharing volume while another holds a reserve",
         {{7, 0, 0, 0, 20}, {7, 1, 50, 10, 20}},
         {"Drive Capacity : " + Gib(500), "Available Space : " + Gib(470)}, 6},
        {"the worked example",
         {{7, 0, 50, 10, 20}, {7, 1, 0, 0, 100}},
         {"Capacity : " + Gib(50), "Available Space : " + Gib(30), "Used Space : " + Gib(20),
          "Reserved Space : " + Gib(10)}, 40},
        {"a quota beyond the pool",
         {{7, 0, 400, 10, 20}, {7, 1, 0, 0, 100}},
         {"Capacity : " + Gib(400), "Available Space : " + Gib(370), "Used Space : " + Gib(20),
          "Reserved Space : " + Gib(10)}, 5},
        {"a pool equal to the quota",
         {{7, 0, 390, 10, 20}, {7, 1, 0, 0, 100}},
         {"Capacity : " + Gib(390), "Available Space : " + Gib(370), "Used Space : " + Gib(20),
          "Reserved Space : " + Gib(10)}, 5},
        {"a quota without reserve while another holds a reserve", {{7, 0, 50, 0, 20}, {7, 1, 50, 10, 20}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the dialog so that the records outlive it.
        ContainerList list(c.volumes);
        DriveInformationDlg dialog;
        dialog.GetDriveDetails(list.Selected());
        QStringList sizes;
        // Keeps only the size lines, in the order shown; the name, file system and other details
        // are checked separately below.
        for (const QString& line : dialog.textEdit1->toPlainText().split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("Capacity")) || line.contains(QLatin1String("Space :")))
                sizes << line;
        }
        EXPECT_EQ(sizes.join('|').toStdString(), c.entries.join('|').toStdString());
        // The gauge has 320 stops and the division drops the fraction: 24 percent is 76.8, so 76.
        EXPECT_EQ(dialog.UsedStops(), c.percent * 320 / 100);
        const QString device = dialog.textEdit1->toPlainText();
        EXPECT_TRUE(device.startsWith(QStringLiteral("Volume Name : Data\n")));
        EXPECT_TRUE(device.contains(QStringLiteral("File System : APFS\n")));
        EXPECT_TRUE(device.contains(QStringLiteral("Volume Number : 1\n")));
        EXPECT_EQ(dialog.textEdit2->toPlainText().toStdString(),
                  "No Of Files : 1234\n\nNo Of Folders : 56\n\nBlock Size : 4096\n\nVolume ID : 1026\n\n"
                  "Partition Type : Apple_APFS\n\nProtocol : SATA\n\nEjectable : No\n");
    }
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), DiskutilStandIn);
}

// Hand-built disc records, linked by pointers to locals, take the place of the optical engine's
// own while the dialog reads them.
TEST(DriveFigures, OpticalDisc)
{
    WidgetTestState state;
    CCDInfo info;
    CCDInfo* saved = pApp.m_pCDInfo;
    pApp.m_pCDInfo = &info;
    // Stands first in the list with another id, so drive 2 is not simply the head.
    _CD_DRIVE_RECORD other{};
    other.bDriveId = 1;
    _CD_DRIVE_RECORD drive{};
    drive.bDriveId = 2;
    other.pNext = &drive;
    drive.bTracks = 3;
    drive.bSessions = 2;
    drive.bDiscStatus = 2;
    drive.nBootable = 1;
    std::strcpy(drive.szVendor, "HL-DT-ST");
    std::strcpy(drive.szModel, "DVDRAM GP65NB60");
    std::strcpy(drive.szFirmware, "PF00");
    std::strcpy(drive.szMediaType, "CD-R");
    std::strcpy(drive.szDiscType, "CD-ROM/XA");
    // A name of spaces only counts as no name, so the label below takes HOLIDAY from the session.
    std::strcpy(drive.szVolumeName, "   ");
    drive.llDiscSize = 700LL << 20;
    _CD_SESSION_INFO session{};
    std::strcpy(session.szFileSystemName, "ISO 9660");
    std::strcpy(session.szVolumeName, "HOLIDAY");
    drive.pSessions = &session;
    _CD_MOUNTED_VOLUME_INFO mounted{};
    mounted.llUsedBytes = 175LL << 20;
    drive.pMountedVolumes = &mounted;
    info.m_pDriveHead = &other;
    info.m_pSelectedDrive = &drive;

    DriveInformationDlg dialog;
    dialog.LoadCDInfo(2);
    EXPECT_EQ(dialog.DriveNameLabel->text(), QStringLiteral("HOLIDAY\n(700 MB, ISO 9660)"));
    EXPECT_EQ(dialog.textEdit1->toPlainText(),
              QStringLiteral("Drive Manufacturer: HL-DT-ST\n\nDisc Size: 700 MB\n\nFile System: ISO 9660\n\n"
                             "Drive Model No: DVDRAM GP65NB60\n\nMedia Type: CD-R\n\nDisc Type: CD-ROM/XA"));
    EXPECT_EQ(dialog.textEdit2->toPlainText(),
              QStringLiteral("Media State: Finalised\n\nDrive Firmware Rev: PF00\n\nBootable: Yes\n\nErasable: No\n\n"
                             "Tracks: 3\n\nSessions: 2\n\n"));
    // 175 MB used of 700 MB is 25 percent, and 25 * 320 / 100 is 80 stops.
    EXPECT_EQ(dialog.UsedStops(), 80);
    // Loading also records the drive it found as the current one.
    EXPECT_EQ(info.m_pCurrentDrive, &drive);

    // A blank disc, an unknown state, and a disc whose use nothing reports.
    drive.dwBlankMedia = 1;
    drive.bDiscStatus = 5;
    drive.pMountedVolumes = nullptr;
    DriveInformationDlg blank;
    blank.LoadCDInfo(2);
    EXPECT_EQ(blank.DriveNameLabel->text(), QStringLiteral("Blank Media"));
    // State 5 has no wording, so the entry stays with an empty value.
    EXPECT_TRUE(blank.textEdit2->toPlainText().startsWith(QStringLiteral("Media State: \n")));
    EXPECT_EQ(blank.UsedStops(), 0);

    // No drive of that id: the name line only.
    DriveInformationDlg none;
    // Matches neither record; the selected drive is still set, yet its details must not be shown
    // in its place.
    none.LoadCDInfo(9);
    EXPECT_TRUE(none.textEdit1->toPlainText().isEmpty());
    EXPECT_EQ(none.DriveNameLabel->text(), QStringLiteral("Blank Media"));
    // The records were declared after info and are destroyed before it, so these two pointers are
    // cleared first.
    info.m_pDriveHead = nullptr;
    info.m_pSelectedDrive = nullptr;
    // The global must not keep pointing at a local of this test.
    pApp.m_pCDInfo = saved;
}
