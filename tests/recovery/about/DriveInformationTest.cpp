#include "tests/recovery/widgets/WidgetTestSupport.h"

#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "platform/tools/DiskToolStandIns.h"
#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/about/DriveInformationDlg.h"
#include "tests/support/TestTree.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstring>

namespace {

tagDriveInfo Record(const char16_t* name, uint32_t parent)
{
    tagDriveInfo record;
    std::memset(&record, 0, sizeof record);
    std::char_traits<char16_t>::copy(record.wszDisplayName, name, std::char_traits<char16_t>::length(name));
    std::strcpy(record.szSizeText, "10 GB");
    record.dwParentId = parent;
    record.dwId = parent + 1;
    return record;
}

QString Tool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The byte count of the last entry with the label (a volume's own size
// follows the size of the partition that holds it).
long long BytesAfter(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral("[^(]*\\((\\d+) Bytes\\)"));
    long long bytes = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        bytes = it.next().captured(1).toLongLong();
    return bytes;
}

// An 8 MiB FAT volume made by mkfs.fat in an image folder the drive facts
// read: a volume the system has not mounted. `volume` follows `disk`.
void UnmountedStick(TestTree& tree, tagDriveInfo& disk, tagDriveInfo& volume)
{
    const QString folder = tree.MakeDir(QStringLiteral("disks"));
    const QString image = folder + QStringLiteral("/stick.img");
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(8 << 20));
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("STICK"), image}), 0);
    DiskFacts::SetImageFolder(folder);
    DiskFacts::Rescan();
    disk = Record(u"Stick", 0);
    volume = Record(u"STICK", 1);
    disk.pNext = &volume;
    std::strcpy(volume.szVolumeIdentifier, "disk0");
    volume.llSectorCount = (8 << 20) / 512;
}

}  // namespace

TEST(DriveInformation, CannedDiskutilTextsGiveTheEntries)
{
    WidgetTestState state;
    const QString canned = QStringLiteral(
        "   Device Identifier:         disk4s1\n"
        "   Device Node:               /dev/disk4s1\n"
        "   Part of Whole:             disk4\n"
        "   Volume Name:               UNTITLED\n"
        "   Mounted:                   Yes\n"
        "   Mount Point:               /media/user/UNTITLED\n"
        "   Partition Type:            DOS_FAT_32\n"
        "   File System Personality:   MS-DOS FAT32\n"
        "   Type (Bundle):             msdos\n"
        "   Protocol:                  USB\n"
        "   Disk Size:                 7.8 GB (7801405440 Bytes) (exactly 15237120 512-Byte-Units)\n"
        "   Total Size:                7.8 GB (7801405440 Bytes) (exactly 15237120 512-Byte-Units)\n"
        "   Volume Free Space:         3.9 GB (3900702720 Bytes) (exactly 7618560 512-Byte-Units)\n"
        "   Ejectable:                 Yes\n");
    QStringList asked;
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), [&](const QStringList& args) {
        asked = args;
        return ToolOutput::Printed(canned);
    });
    tagDriveInfo disk = Record(u"Stick", 0);
    tagDriveInfo volume = Record(u"USB Stick", 1);
    disk.pNext = &volume;
    std::strcpy(volume.szVolumeIdentifier, "disk4s1");
    volume.bMounted = 1;
    volume.llSectorCount = 15237120;
    DriveInformationDlg dialog;
    dialog.GetDriveDetails(&volume);
    EXPECT_EQ(asked, QStringList({"info", "disk4s1"}));
    const QString device = dialog.textEdit1->toPlainText();
    const QString other = dialog.textEdit2->toPlainText();
    EXPECT_TRUE(device.contains(QStringLiteral("Device Identifier : disk4s1"))) << device.toStdString();
    EXPECT_TRUE(device.contains(QStringLiteral("Volume Name : USB Stick")));
    EXPECT_TRUE(device.contains(QStringLiteral("Mount Point : /media/user/UNTITLED")));
    // The sizes by the program's own rule, as under the drive's name.
    EXPECT_TRUE(device.contains(QStringLiteral("Drive Capacity : 7.27 GB (7801405440 Bytes)\n"))) << device.toStdString();
    EXPECT_TRUE(device.contains(QStringLiteral("Available Space : 3.63 GB (3900702720 Bytes)")));
    EXPECT_TRUE(device.contains(QStringLiteral("Protocol : USB")));
    EXPECT_TRUE(device.endsWith(QStringLiteral("Ejectable : Yes\n")));
    EXPECT_TRUE(other.contains(QStringLiteral("Device Node : /dev/disk4s1")));
    EXPECT_TRUE(other.contains(QStringLiteral("Mounted : Yes")));
    EXPECT_EQ(dialog.UsedStops(), 160);
    EXPECT_FALSE(dialog.GraphLabel->isHidden());

    // Unmounted: no available space; a disk that is the last record opens empty.
    volume.bMounted = 0;
    DriveInformationDlg unmounted;
    unmounted.GetDriveDetails(&volume);
    EXPECT_FALSE(unmounted.textEdit1->toPlainText().contains(QStringLiteral("Available Space")));
    disk.pNext = nullptr;
    DriveInformationDlg empty;
    empty.GetDriveDetails(&disk);
    EXPECT_TRUE(empty.textEdit1->toPlainText().isEmpty());
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), DiskutilStandIn);
}

namespace {

// A catalogue that marks every text of the dialog it is asked for.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* text, const char*, int) const override
    {
        if (QLatin1String(context) != QLatin1String("DriveInformationDlg"))
            return QString();
        return QStringLiteral("<") + QLatin1String(text) + QStringLiteral(">");
    }
};

}  // namespace

// The words diskutil gives for the type, the owners and whether the volume
// boots are shown in the interface language, in any letter case; other
// values as they stand.
TEST(DriveInformation, KnownValuesAreTranslated)
{
    WidgetTestState state;
    struct Case
    {
        const char* line;
        const char* entry;
    };
    const Case cases[] = {
        {"   Type:                      generic\n", "<Type : ><Generic>"},
        {"   Type:                      msdos\n", "<Type : >msdos"},
        {"   Owners:                    Enabled\n", "<Owners : ><Enabled>"},
        {"   Owners:                    DISABLED\n", "<Owners : ><Disabled>"},
        {"   Bootable:                  Is bootable\n", "<Bootable : ><Is bootable>"},
        {"   Bootable:                  not bootable\n", "<Bootable : ><Not bootable>"},
    };
    MarkingTranslator marks;
    QCoreApplication::installTranslator(&marks);
    for (const Case& c : cases) {
        ToolRunner::SetStandIn(QStringLiteral("diskutil"),
                               [&](const QStringList&) { return ToolOutput::Printed(QString::fromLatin1(c.line)); });
        tagDriveInfo disk = Record(u"Stick", 0);
        tagDriveInfo volume = Record(u"USB Stick", 1);
        disk.pNext = &volume;
        std::strcpy(volume.szVolumeIdentifier, "disk4s1");
        DriveInformationDlg dialog;
        dialog.GetDriveDetails(&volume);
        const QString shown = dialog.textEdit1->toPlainText() + dialog.textEdit2->toPlainText();
        EXPECT_TRUE(shown.contains(QLatin1String(c.entry))) << c.line << shown.toStdString();
    }
    QCoreApplication::removeTranslator(&marks);
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), DiskutilStandIn);
}

// A volume whose partition-table entry ran past the disk's end says it was
// cut to the disk; one whose entry fits says nothing of it.
TEST(DriveInformation, VolumeCutToTheDiskSaysSo)
{
    WidgetTestState state;
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), [](const QStringList&) {
        return ToolOutput::Printed(QStringLiteral("   Device Identifier:         disk4s1\n"));
    });
    tagDriveInfo disk = Record(u"Disk", 0);
    tagDriveInfo volume = Record(u"Drive 1", 1);
    disk.pNext = &volume;
    std::strcpy(volume.szVolumeIdentifier, "disk4s1");
    const QString said = QStringLiteral(
        "Partition Table : The partition ends past the end of the disk; only the sectors on the disk are scanned.");
    for (uint8_t cut : {0, 1}) {
        volume.bCutToDisk = cut;
        DriveInformationDlg dialog;
        dialog.GetDriveDetails(&volume);
        EXPECT_EQ(dialog.textEdit1->toPlainText().contains(said), cut == 1) << dialog.textEdit1->toPlainText().toStdString();
    }
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), DiskutilStandIn);
}

// A volume nobody mounted, as a person attaches an image: the details name
// the file the reads open, not the BSD-style name of the drive list, and the
// usage bar stays away since no free figure is known.
TEST(DriveInformation, UnmountedVolumeNamesItsNodeAndDrawsNoEmptyBar)
{
    WidgetTestState state;
    TestTree tree;
    tagDriveInfo disk;
    tagDriveInfo volume;
    UnmountedStick(tree, disk, volume);
    const QString image = tree.Path(QStringLiteral("disks/stick.img"));
    DriveInformationDlg dialog;
    dialog.show();
    dialog.GetDriveDetails(&volume);
    dialog.tabWidget->setCurrentIndex(1);
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        dialog.grab().save(shots + QStringLiteral("/hW-drive-information-unmounted.png"));
    const QString other = dialog.textEdit2->toPlainText();
    EXPECT_TRUE(other.contains(QStringLiteral("Device Node : ") + image + QLatin1Char('\n'))) << other.toStdString();
    EXPECT_FALSE(other.contains(QStringLiteral("/dev/disk0"))) << other.toStdString();
    for (QLabel* part : {dialog.GraphLabel, dialog.Label1, dialog.Label2, dialog.Label3, dialog.Label4})
        EXPECT_FALSE(part->isVisible()) << part->objectName().toStdString();
    DiskFacts::SetImageFolder(QString());
}

// Over the drive page, whose colour the dialog's body has: a light hairline
// edges the dialog, the name stands whole beside its picture, and where no
// usage bar is drawn the tabs take its room, so no empty band seems to let
// the page show through. Shown again with a bar, the tabs go back under it.
TEST(DriveInformation, EdgedWholeAndWithoutAnEmptyBandOverThePage)
{
    WidgetTestState state;
    TestTree tree;
    tagDriveInfo disk;
    tagDriveInfo volume;
    UnmountedStick(tree, disk, volume);
    DriveInformationDlg dialog;
    dialog.GetDriveDetails(&volume);
    dialog.show();
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        dialog.grab().save(shots + QStringLiteral("/drive-information-edge.png"));
    ASSERT_TRUE(dialog.GraphLabel->isHidden());
    const QRect tabs = dialog.tabWidget->geometry();
    EXPECT_EQ(tabs.top(), dialog.GraphLabel->y());
    EXPECT_EQ(dialog.height(), 458 - 60);
    EXPECT_EQ(dialog.m_pBackgroundFrame->geometry().bottom(), dialog.height() - 2);
    QLabel* name = dialog.DriveNameLabel;
    EXPECT_EQ(name->text(), QStringLiteral("STICK\n(10 GB)"));
    EXPECT_LE(name->heightForWidth(name->width()), name->height());
    EXPECT_LT(name->geometry().bottom(), tabs.top());
    const QImage drawn = dialog.grab().toImage();
    for (const QPoint edge : {QPoint(0, 200), QPoint(dialog.width() - 1, 200), QPoint(200, dialog.height() - 1)})
        EXPECT_GE(drawn.pixelColor(edge).lightness(), 250) << edge.x() << "," << edge.y();
    EXPECT_EQ(drawn.pixelColor(2, 200), QColor(96, 96, 109));

    dialog.hide();
    dialog.GraphLabel->show();
    dialog.show();
    EXPECT_EQ(dialog.tabWidget->y(), 130);
    EXPECT_EQ(dialog.height(), 458);
    DiskFacts::SetImageFolder(QString());
}

// A 200 MiB stick that mkfs.fat formatted: the capacity is said in the unit
// of the size under the drive's name, beside its exact byte count.
TEST(DriveInformation, CapacityIsSaidAsTheSizeUnderTheName)
{
    WidgetTestState state;
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("disks"));
    const QString image = folder + QStringLiteral("/stick.img");
    constexpr long long kBytes = 200LL << 20;
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kBytes));
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("STICK"), image}), 0);
    DiskFacts::SetImageFolder(folder);
    DiskFacts::Rescan();
    tagDriveInfo disk = Record(u"Stick", 0);
    tagDriveInfo volume = Record(u"STICK", 1);
    disk.pNext = &volume;
    std::strcpy(volume.szVolumeIdentifier, "disk0");
    volume.llSectorCount = kBytes / 512;
    const QByteArray size = pApp.GetSizeString(kBytes).toLatin1();
    std::strcpy(volume.szSizeText, size.constData());
    DriveInformationDlg dialog;
    dialog.show();
    dialog.GetDriveDetails(&volume);
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        dialog.grab().save(shots + QStringLiteral("/drive-information-capacity.png"));
    EXPECT_EQ(dialog.DriveNameLabel->text(), QStringLiteral("STICK\n(200 MB)"));
    const QString device = dialog.textEdit1->toPlainText();
    EXPECT_TRUE(device.contains(QStringLiteral("Drive Capacity : 200 MB (209715200 Bytes)\n"))) << device.toStdString();
    DiskFacts::SetImageFolder(QString());
}

TEST(DriveInformation, RootVolumeAgreesWithDfAndFindmnt)
{
    WidgetTestState state;
    const QStringList df = Tool(QStringLiteral("df"), {"-B1", "--output=size,avail", "/"}).split(QLatin1Char('\n'))
                               .value(1).simplified().split(QLatin1Char(' '));
    ASSERT_EQ(df.size(), 2);
    const QStringList mount = Tool(QStringLiteral("findmnt"), {"-n", "-o", "SOURCE,FSTYPE", "/"}).simplified().split(QLatin1Char(' '));
    ASSERT_EQ(mount.size(), 2);
    tagDriveInfo root = Record(u"Root", 1);
    root.bBootVolume = 1;
    root.bMounted = 1;
    root.llSectorCount = df[0].toLongLong() / 512;
    DriveInformationDlg dialog;
    dialog.GetDriveDetails(&root);
    const QString device = dialog.textEdit1->toPlainText();
    const QString other = dialog.textEdit2->toPlainText();
    EXPECT_NEAR(double(BytesAfter(device, QStringLiteral("Drive Capacity : "))), df[0].toDouble(), 4096.0) << device.toStdString();
    // Other work on the machine changes the free space between the two looks.
    EXPECT_NEAR(double(BytesAfter(device, QStringLiteral("Available Space : "))), df[1].toDouble(), 536870912.0);
    EXPECT_TRUE(device.contains(QStringLiteral("Mount Point : /\n")));
    // Sizes stand one blank from their units, as everywhere else in the program.
    EXPECT_FALSE(device.contains(QRegularExpression(QStringLiteral("\\d  +[KMGT]B")))) << device.toStdString();
    // The device by its own name, or by the BSD name the device layer gave it.
    const QString bsd = DeviceNames::BsdNameOf(mount[0]);
    EXPECT_TRUE(other.contains(QStringLiteral("Device Node : ") + mount[0] + QLatin1Char('\n'))
                || (!bsd.isEmpty() && other.contains(QStringLiteral("Device Node : /dev/") + bsd + QLatin1Char('\n'))))
        << other.toStdString();
    EXPECT_TRUE(device.contains(QStringLiteral("File System : ") + mount[1])) << device.toStdString();
}

TEST(DriveInformation, SizeTexts)
{
    // The program's one size text: rounded, one blank before the unit, the
    // same text the drive page and the results give for the same count.
    const QList<QPair<long long, QString>> cases = {
        {0, "0 KB"},           {4, "0.01 KB"},       {1023, "1 KB"},          {1536, "1.5 KB"},
        {384335, "375.33 KB"}, {1048576, "1 MB"},    {700LL * 1048576, "700 MB"}, {1073741824, "1 GB"},
        {1099511627776LL, "1 TB"}, {-4096, "0 KB"}};
    for (const auto& c : cases)
        EXPECT_EQ(DriveInformationDlg::GetSize(c.first), c.second) << c.first;
}
