// exFAT volumes with one kind of damage each (entries not in use, names,
// counts and checksums that do not fit, unknown entry types, streams outside
// the cluster heap, two files of one name, a damaged main boot region, both
// boot regions lost), served as a disk and scanned through the results
// window, quick and deep: a click marks everything, Recover saves it, and
// every file the writer put in reach, every file fls lists in the heap, is
// saved with its bytes (icat's for fls's files), never fewer files than
// fsck.exfat counts.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestDiskNames.h"
#include "tests/support/VolumeRecord.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Damage
{
    const char* kind;   // made by make_exfat_damage.sh
    bool deep;
};

void PrintTo(const Damage& d, std::ostream* out)
{
    *out << d.kind << (d.deep ? " deep" : " quick");
}

QString DamagePath(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/exfat-damage/") + name;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A saved file stands for `path` when it lies in the same folder under the
// same name, or under the name the saver gives the second of two files of
// one name ("Copy1_" and the name); a name "*" stands for any.
bool SavedAs(const QString& saved, const QString& path)
{
    static const QRegularExpression copy(QStringLiteral("^Copy\\d+_"));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (saved.left(slash + 1) != path.left(slash + 1))
        return false;
    QString name = saved.mid(slash + 1);
    if (name.contains(QLatin1Char('/')))
        return false;
    name.remove(copy);
    return name == path.mid(slash + 1) || path.mid(slash + 1) == QLatin1String("*");
}

class ExFatDamageScanWindow : public ::testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        const QString kind = QLatin1String(GetParam().kind);
        m_image = DamagePath(kind + QStringLiteral(".img"));
        ASSERT_TRUE(QFile::exists(m_image)) << m_image.toStdString();
        const QString twin = DamagePath(kind + QStringLiteral(".intact.img"));
        m_reference = QFile::exists(twin) ? twin : m_image;
        m_imageBytes = FileBytes(m_image);
        PrepareDiskScanState();
        pApp.m_bRenameAll = 0;
        if (!pApp.m_pExFAT)
            pApp.m_pExFAT = new CexFAT;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        pApp.m_bRenameAll = 0;
        DeviceNames::Unregister(QStringLiteral("disk960"));
        EXPECT_TRUE(FileBytes(m_image) == m_imageBytes) << "the disk was written";
    }

    // The volume as the drive list shows the image served as disk
    // "disk960"; a volume without boot regions is not shown as exFAT and is
    // scanned as an exFAT image.
    void ChooseVolume()
    {
        const QList<tagDriveInfo> volumes = ListImageVolumes(m_image, 960, 1);
        if (volumes.size() == 1 && volumes.first().bFileSystem == 3) {
            m_drive = volumes.first();
            m_drive.pNext = nullptr;
            pApp.m_bImageSource = 0;
        } else {
            std::memset(&m_drive, 0, sizeof m_drive);
            m_drive.dwDiskType = 1;
            m_drive.dwSectorMultiplier = 1;
            MakeVolumeRecord(m_drive, m_image, QFileInfo(m_image).size() / 512, 3);
            const QString label = QStringLiteral("DAMAGED");
            std::memcpy(m_drive.wszDisplayName, label.utf16(), static_cast<size_t>(label.size()) * 2);
            m_drive.dwNameLength = static_cast<uint32_t>(label.size() * 2);
            pApp.m_bImageSource = 1;
        }
        pApp.m_pCurrentDrive = &m_drive;
    }

    bool WaitForEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadExFat.isRunning() && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
                   && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 180000);
    }

    QString m_image;
    QString m_reference;
    QByteArray m_imageBytes;
    tagDriveInfo m_drive;
    NoMachineDisks m_noMachineDisks;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

TEST_P(ExFatDamageScanWindow, EveryFileInReachIsListedAndSavedWithItsBytes)
{
    const Damage& d = GetParam();
    ChooseVolume();
    m_window = std::make_unique<ScanResults>();
    m_window->OnInitializeScan();
    pApp.m_pCurrentDrive = &m_drive;
    ASSERT_TRUE(d.deep ? m_window->OnDeepScanFromDriveWindow() : m_window->OnStartScanningProcess());
    m_window->show();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    Shoot(QStringLiteral("exfat-%1-%2").arg(QLatin1String(d.kind), d.deep ? QStringLiteral("deep") : QStringLiteral("quick")));
    CloseCompletionDialogs();
    int listed = 0;
    for (const FoundItem& item : FoundItems(1))
        listed += item.folder ? 0 : 1;

    // The saved files by their path below "#Root".
    QTemporaryDir destination;
    int savedCount = -1;
    QMap<QString, QString> saved;
    const QString root = QStringLiteral("#Root/");
    for (const auto& [path, where] : RecoverEverything(*m_window, m_person, destination.path(), &savedCount).toStdMap())
        saved.insert(path.mid(path.indexOf(root) >= 0 ? path.indexOf(root) + root.size() : 0), where);
    // Files whose streams point outside the heap are listed, and saved
    // only as far as their clusters lie in it.
    const QRegularExpressionMatch incomplete = QRegularExpression(QStringLiteral("(\\d+) file\\(s\\) could not be saved completely"))
                                                   .match(m_person.notices.join(QLatin1Char('\n')));
    const int cut = incomplete.hasMatch() ? incomplete.captured(1).toInt() : 0;
    EXPECT_EQ(savedCount + cut, listed) << m_person.notices.join(QLatin1Char('|')).toStdString();
    const QString savedNames = QStringList(saved.keys()).join(QStringLiteral(", "));

    // The writer's files in reach, each saved once with its bytes; files
    // whose streams point outside the heap are left out of fls's too.
    QFile wantedFile(m_image + QStringLiteral(".wanted"));
    ASSERT_TRUE(wantedFile.open(QIODevice::ReadOnly));
    QSet<QString> outside;
    QSet<QString> used;
    int wanted = 0;
    for (const QString& line : QString::fromUtf8(wantedFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        if (fields[0] == QLatin1String("outside")) {
            outside.insert(fields[2]);
            continue;
        }
        ++wanted;
        QString match;
        for (auto it = saved.constBegin(); it != saved.constEnd() && match.isEmpty(); ++it) {
            if (!used.contains(it.key()) && SavedAs(it.key(), fields[2])
                && QCryptographicHash::hash(FileBytes(it.value()), QCryptographicHash::Md5).toHex() == fields[1])
                match = it.key();
        }
        EXPECT_FALSE(match.isEmpty()) << fields[2].toStdString() << " not saved with its bytes; saved: "
                                      << savedNames.toStdString();
        used.insert(match);
    }

    // fls's files: saved with icat's bytes, a name fls cuts short where it
    // stops at the set's count matched by its beginning.
    int flsFiles = 0;
    QSet<QString> usedForFls;
    for (const ListedItem& item : ListWithFls(m_reference)) {
        // The volume's own entries ("$UPCASE_TABLE", and "$VOLUME_GUID" for
        // entries not in use) and its label are no user files.
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (item.folder || name.startsWith(QLatin1Char('$')) || name.endsWith(QLatin1String("(Volume Label Entry)"))
            || outside.contains(item.path))
            continue;
        ++flsFiles;
        SCOPED_TRACE(item.path.toStdString());
        const QByteArray theirs = ReadWithIcat(m_reference, item.inode);
        const QString key = Comparable(item.path, item.deleted);
        QString match;
        for (auto it = saved.constBegin(); it != saved.constEnd() && match.isEmpty(); ++it) {
            const QString ours = Comparable(it.key(), item.deleted);
            const bool named = SavedAs(ours, key) || (ours.startsWith(key) && !ours.mid(key.size()).contains('/'));
            if (!usedForFls.contains(it.key()) && named && FileBytes(it.value()) == theirs)
                match = it.key();
        }
        EXPECT_FALSE(match.isEmpty()) << "not saved with icat's bytes; saved: " << savedNames.toStdString();
        usedForFls.insert(match);
    }
    QFile fsck(DamagePath(QLatin1String(d.kind) + QStringLiteral(".fsck")));
    ASSERT_TRUE(fsck.open(QIODevice::ReadOnly));
    const int fsckFiles = QString::fromLatin1(fsck.readAll()).trimmed().toInt();
    EXPECT_LE(cut, outside.size());
    EXPECT_GE(saved.size(), fsckFiles);
    // The table of the damage kinds: what the outside readers count and what
    // was saved.
    RecordProperty("fsck", fsckFiles);
    RecordProperty("fls", flsFiles);
    RecordProperty("wanted", wanted);
    RecordProperty("saved", static_cast<int>(saved.size()));
}

std::vector<Damage> Damages()
{
    std::vector<Damage> damages;
    for (const char* kind : {"clean", "unused-entries", "label-and-name-length", "set-checksum", "secondary-count",
                             "extra-name-entry", "unknown-types", "cluster-outside-heap", "duplicate-names",
                             "main-boot-checksum", "no-boot-regions"}) {
        damages.push_back({kind, false});
        damages.push_back({kind, true});
    }
    return damages;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExFatDamageScanWindow, ::testing::ValuesIn(Damages()), [](const auto& info) {
    std::string name = std::string(info.param.kind) + (info.param.deep ? "_deep" : "_quick");
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
});

}  // namespace
