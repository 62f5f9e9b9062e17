// Paths that reopen or repeat work, each with a second disk of the same size
// listed before the scanned one: the volume is scanned from the drive page
// (or the lost-volume or Load Image window), its scan saved, Back, Load Scan,
// Recover, then everything recovered; every saved file is compared with what
// an outside reader (the sleuth kit, or the copy fsapfsmount, hcopy or the
// encrypted image's maker gave) reads of the scanned image. A drive list
// that cannot tell two disks apart (no serial numbers, as with loop devices
// and many card readers) must not lead the save to the other disk's bytes,
// nor may the other disk alone.
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/LostVolumeSearchClicks.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include <sys/xattr.h>
#include <unistd.h>

namespace {

// One case: the image scanned, the image of the same size listed before it,
// and where the scanned image's file system starts for the sleuth kit.
// Volumes the sleuth kit does not read are compared with the folder an
// outside reader copied them into.
struct Reopening
{
    std::string name;
    std::string scanned;
    std::string other;
    long long fsSector = 0;
    enum Path
    {
        Reopened,
        // The other disk holds the same volume (a copy): nothing tells the
        // two apart, so the reload is refused and nothing is saved.
        BesideItsCopy,
        // The scanned disk is detached after the reload and attached again
        // under another name: the save is refused, nothing is written.
        AttachedAgain,
        // The disk's partition table is gone: its first volume is found by
        // the lost-volume search, scanned from there, saved and reopened.
        LostVolume,
        // The scanned disk is detached before the reload: the other disk
        // alone is attached, and the reload asks for the scanned media.
        TwinAlone,
        // The two disks come back under each other's names before the
        // reload: the save reads the scanned disk under its new name.
        NamesSwapped,
        // Disk images made by Create Image, the other added first: the
        // scanned one's volume is scanned from the Load Image window.
        LoadImage,
        // As LoadImage, then the other image is put in the scanned one's
        // place before the reload: the reload asks for the scanned media.
        ImageReplaced,
    } path = Reopened;
    bool deep = false;
    // The outside reader's copy of the files when not the sleuth kit: a
    // folder, or the manifest (paths and MD5 sums) of an encrypted volume.
    std::string reference{};
    std::string password{};   // typed whenever the volume's password is asked
    // The saved APFS scan is made over into the file an earlier version
    // wrote, which kept nothing beside the files' extents.
    bool savedEarlier = false;
};

void PrintTo(const Reopening& row, std::ostream* os)
{
    *os << row.name;
}

// What a saved file holds; a saved symbolic link, the path it holds (as
// the readers give a link's content).
QByteArray SavedBytes(const QString& path)
{
    if (!QFileInfo(path).isSymLink())
        return FileBytes(path);
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), static_cast<size_t>(target.size()));
    return length < 0 ? QByteArray() : target.left(static_cast<int>(length));
}

// Makes a saved APFS scan over into the file an earlier version wrote:
// without the records kept beside the files, their count and their mark.
void AsSavedByAnEarlierVersion(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ScanInfoReader reader(file);
    ASSERT_TRUE(reader.ReadHeader(ScanInfoIdentity()) && reader.ReadDriveAndDetails() && reader.MapEngineLists());
    const ScanInfoBlock kept = reader.keptEntries;
    ASSERT_GT(kept.count, 0u);
    ASSERT_TRUE(file.seek(0));
    QByteArray bytes = file.readAll();
    file.close();
    bytes.remove(static_cast<int>(kept.at), static_cast<int>(kept.bytes));
    const quint32 none = 0;
    std::memcpy(bytes.data() + ScanInfoFormat::kKeptBesideCountField, &none, sizeof none);
    bytes[ScanInfoFormat::kKeptBesideMarkField] = 0;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The lines of a save's summaries that name a file (indented by two spaces).
QStringList NamedFiles(const QStringList& messages)
{
    QStringList named;
    for (const QString& message : messages)
        for (const QString& line : message.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("  ")))
                named << line;
    return named;
}

// The extended attributes of a saved file (not of a link's target), by name.
QMap<QByteArray, QByteArray> UserAttributes(const QString& path)
{
    QMap<QByteArray, QByteArray> attributes;
    const QByteArray file = QFile::encodeName(path);
    QByteArray names(65536, '\0');
    const ssize_t length = ::llistxattr(file.constData(), names.data(), static_cast<size_t>(names.size()));
    for (const QByteArray& name : names.left(length < 0 ? 0 : static_cast<int>(length)).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t size = ::lgetxattr(file.constData(), name.constData(), value.data(), static_cast<size_t>(value.size()));
        attributes.insert(name, value.left(size < 0 ? 0 : static_cast<int>(size)));
    }
    return attributes;
}

// The first listed volume record of the disk served from `image`, or the
// disk's own record.
const tagDriveInfo* RecordOf(const QString& image, bool volume = true)
{
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        if ((r->dwParentId != 0) == volume && QFileInfo(DeviceNames::Resolve(DevicePathOf(r))) == QFileInfo(image))
            return r;
    return nullptr;
}

void ClickRow(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
}

CustomDriveWidget* TileOf(DriveListWindow* page, const tagDriveInfo* record)
{
    for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles))
        if (record && tile->GetCustomDriveID() == QString::number(record->dwId))
            return tile;
    return nullptr;
}

// Files saved below a folder, by path relative to it, in order.
QStringList SavedPaths(const QString& folder)
{
    QStringList paths;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        paths << it.next().mid(folder.size() + 1);
    paths.sort();
    return paths;
}

class ReopenedScan : public ::testing::TestWithParam<Reopening>
{
protected:
    void SetUp() override
    {
        StartDataEditionIn(m_state.Folder());
    }
    void TearDown() override
    {
        delete m_loadImage;
        PutAwaySearch(m_search);
        delete pApp.m_pDriveListWindow;
        pApp.m_pDriveListWindow = nullptr;
        // A case that failed halfway leaves its windows and dialogs open;
        // the next case starts without them.
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
        DiskFacts::SetImageFolder(QString());
    }

    // The two disks: the other first in the list, the scanned one after it.
    bool ServeDisks(const Reopening& row)
    {
        m_disks = m_state.Folder() + QStringLiteral("/disks");
        QDir().mkpath(m_disks);
        if (row.path == Reopening::LoadImage || row.path == Reopening::ImageReplaced) {
            // No disk: the two images of the fixtures, made as Create Image makes them.
            DiskFacts::SetImageFolder(m_disks);
            BuildDriveList();
            m_scanned = m_state.Folder() + QStringLiteral("/b-scanned.dmg");
            m_otherImage = m_state.Folder() + QStringLiteral("/a-other.dmg");
            return MakeImage(row.scanned, m_scanned) && MakeImage(row.other, m_otherImage)
                   && QFileInfo(m_scanned).size() == QFileInfo(m_otherImage).size();
        }
        m_scanned = m_disks + QStringLiteral("/b-scanned.img");
        const QString other = m_disks + QStringLiteral("/a-other.img");
        // The large disks of the lost-volume search are only read: links do.
        // So do containers of a hundred MiB, which a copy would write whole.
        const auto serve = [&row](const std::string& fixture, const QString& disk) {
            constexpr qint64 kLarge = 64 << 20;
            return row.path == Reopening::LostVolume
                           || (row.path == Reopening::Reopened && QFileInfo(FixturePath(fixture)).size() > kLarge)
                       ? QFile::link(FixturePath(fixture), disk)
                       : QFile::copy(FixturePath(fixture), disk);
        };
        if (!serve(row.scanned, m_scanned) || !serve(row.other, other))
            return false;
        if (QFileInfo(m_scanned).size() != QFileInfo(other).size())
            return false;
        DiskFacts::SetImageFolder(m_disks);
        BuildDriveList();
        return true;
    }

    // The lost-volume window: the scanned disk searched, its first lost
    // volume chosen and scanned.
    void ScanFirstLostVolume()
    {
        // The volumes of the searched disk are small: shown, not hidden.
        OpenOptionsStore()->setValue(QStringLiteral("HideSmallDisk"), false);
        m_search = new SearchLostVolume(nullptr);
        m_search->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_search));
        m_search->ShowDriveList();
        const auto diskRow = [this] {
            for (int i = 0; i < m_search->m_pDriveTree->topLevelItemCount(); ++i)
                if (m_search->m_pDriveTree->topLevelItem(i)->text(SearchLostVolume::NameColumn).contains(QLatin1String("b-scanned")))
                    return m_search->m_pDriveTree->topLevelItem(i);
            return static_cast<QTreeWidgetItem*>(nullptr);
        };
        ASSERT_NE(diskRow(), nullptr);
        ClickRow(m_search->m_pDriveTree, diskRow());
        ASSERT_TRUE(m_search->m_pSearchButton->isEnabled());
        ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
        ASSERT_EQ(QFileInfo(DeviceNames::Resolve(DevicePathOf(pApp.m_pCurrentDrive))), QFileInfo(m_scanned));
        QString end;
        CatchNextMessage(&end);
        QTest::mouseClick(m_search->m_pSearchButton, Qt::LeftButton);
        // The search ends with its notice.
        ASSERT_TRUE(WaitFor([this, &end] { return !end.isEmpty() && m_search->PageState() == 2 && !pApp.m_bThreadBusy; },
                            120000))
            << "page state " << m_search->PageState();
        ASSERT_TRUE(end.contains(QStringLiteral("Process Completed."))) << end.toStdString();
        QTreeWidgetItem* disk = diskRow();
        ASSERT_NE(disk, nullptr);
        QTreeWidgetItem* lost = nullptr;
        for (int i = 0; i < disk->childCount() && !lost; ++i)
            if (disk->child(i)->text(SearchLostVolume::IdTypeColumn) == QLatin1String("3"))
                lost = disk->child(i);
        ASSERT_NE(lost, nullptr) << end.toStdString();
        ClickRow(m_search->m_pDriveTree, lost);
        ASSERT_TRUE(m_search->m_pScanButton->isEnabled());
        ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
        ASSERT_EQ(pApp.m_pCurrentDrive->dwVolumeKind, 1u);
        QTest::mouseClick(m_search->m_pScanButton, Qt::LeftButton);
    }

    // The fixture copied by the imaging thread into `image`, trailer and all.
    static bool MakeImage(const std::string& fixture, const QString& image)
    {
        pApp.m_pCurrentDrive = nullptr;
        return ImageOfDiskFile(FixturePath(fixture), image);
    }

    // The Load Image window: both images added, the other first, and the
    // scanned image's volume scanned.
    void ScanThroughLoadImage()
    {
        m_loadImage = new LoadImageWindow(nullptr);
        m_loadImage->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_loadImage));
        ASSERT_TRUE(m_loadImage->AddImage(m_otherImage));
        ASSERT_TRUE(m_loadImage->AddImage(m_scanned));
        QTreeWidget* tree = m_loadImage->m_pImageTree;
        QTreeWidgetItem* scanned = nullptr;
        bool otherFirst = false;
        for (int i = 0; i < tree->topLevelItemCount() && !scanned; ++i) {
            const QString name = tree->topLevelItem(i)->text(ImageScanPage::NameColumn);
            otherFirst = otherFirst || name.contains(QLatin1String("a-other"));
            if (name.contains(QLatin1String("b-scanned")))
                scanned = tree->topLevelItem(i);
        }
        ASSERT_NE(scanned, nullptr);
        ASSERT_TRUE(otherFirst);
        ASSERT_GT(scanned->childCount(), 0);
        ClickRow(tree, scanned->child(0));
        ASSERT_EQ(m_loadImage->m_pScanButton->text(), QStringLiteral("Scan"));
        QTest::mouseClick(m_loadImage->m_pScanButton, Qt::LeftButton);
    }

    WidgetTestState m_state;
    QString m_disks;
    QString m_scanned;
    QString m_otherImage;
    SearchLostVolume* m_search = nullptr;
    LoadImageWindow* m_loadImage = nullptr;
};

}  // namespace

TEST_P(ReopenedScan, SavesTheScannedDisksBytesBesideATwinOfItsSize)
{
    const Reopening& row = GetParam();
    ASSERT_TRUE(ServeDisks(row));
    // A disk whose partition table is gone lists no volume of its own.
    const bool lostVolume = row.path == Reopening::LostVolume;
    const bool loadImage = row.path == Reopening::LoadImage || row.path == Reopening::ImageReplaced;
    if (!loadImage) {
        const tagDriveInfo* volume = RecordOf(m_scanned, !lostVolume);
        ASSERT_NE(volume, nullptr);
        const tagDriveInfo* twin = RecordOf(m_disks + QStringLiteral("/a-other.img"), !lostVolume);
        ASSERT_NE(twin, nullptr);
        // The hard case: the drive list tells the two apart by nothing it
        // keeps, and the other comes first.
        ASSERT_EQ(QByteArray(volume->szSerialNumber), QByteArray(twin->szSerialNumber));
        bool twinFirst = false;
        for (const tagDriveInfo* r = pDriveListStart; r && r != volume; r = r->pNext)
            twinFirst = twinFirst || r == twin;
        ASSERT_TRUE(twinFirst);
    }

    // The password, typed wherever an encrypted volume asks for it: on the
    // drive page's scan and again when the saved scan is reopened.
    int passwordAsked = 0;
    QTimer passwords;
    QObject::connect(&passwords, &QTimer::timeout, [&row, &passwordAsked] {
        if (auto* ask = qobject_cast<APFSPasswordDlg*>(QApplication::activeModalWidget());
            ask && !row.password.empty() && ask->PasswordLineEdit->text().isEmpty()) {
            ++passwordAsked;
            QTest::keyClicks(ask->PasswordLineEdit, QString::fromStdString(row.password));
            QTest::mouseClick(ask->ContinueButton, Qt::LeftButton);
        }
    });
    passwords.start(40);

    auto* page = new DriveListWindow;
    pApp.m_pDriveListWindow = page;
    page->show();
    if (lostVolume) {
        ASSERT_NO_FATAL_FAILURE(ScanFirstLostVolume());
    } else if (loadImage) {
        ASSERT_NO_FATAL_FAILURE(ScanThroughLoadImage());
    } else {
        CustomDriveWidget* tile = TileOf(page, RecordOf(m_scanned));
        ASSERT_NE(tile, nullptr);
        tile->m_pDriveButton->click();
        if (row.deep) {
            page->m_pDeepScanSwitch->setValue(100);
            page->OnSetSliderImage();
        }
        page->m_pScanButton->click();
    }
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000));
    CompletionDialog()->close();
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_NE(results, nullptr);

    // Save Scan: the file dialog, then the notice.
    const QString scanFile = m_state.Folder() + QStringLiteral("/reopened.scan");
    ASSERT_TRUE(SaveScanInto(results, scanFile));
    if (row.savedEarlier)
        ASSERT_NO_FATAL_FAILURE(AsSavedByAnEarlierVersion(scanFile));

    // What the scan itself saves, deleted and carved finds too: the reopened
    // scan must save the same files with the same bytes.
    const bool savesAfterReload = row.path == Reopening::Reopened || row.path == Reopening::NamesSwapped
                                  || row.path == Reopening::LostVolume || row.path == Reopening::LoadImage;
    QTemporaryDir before;
    QStringList namedByTheScan;   // the files its summary names as not saved whole
    if (savesAfterReload) {
        ASSERT_TRUE(ResultsSettled(results));
        Person first;
        first.renameAll = true;
        RecoverInto(results, before.path(), first);
        namedByTheScan = NamedFiles(first.messages);
    }

    // Back to the drive page, Load Scan, the saved scan, Recover.
    if (row.path == Reopening::NamesSwapped) {
        const QString scannedName = DevicePathOf(RecordOf(m_scanned));
        // Named again from the start, as by the program started again, the
        // other one now listed after the scanned one.
        ASSERT_TRUE(QFile::rename(m_disks + QStringLiteral("/a-other.img"), m_disks + QStringLiteral("/c-other.img")));
        DiskFacts::SetImageFolder(QString());
        DiskFacts::SetImageFolder(m_disks);
        BuildDriveList();
        ASSERT_EQ(QFileInfo(DeviceNames::Resolve(scannedName)), QFileInfo(m_disks + QStringLiteral("/c-other.img")));
    }
    if (row.path == Reopening::TwinAlone) {
        ASSERT_TRUE(QFile::rename(m_scanned, m_state.Folder() + QStringLiteral("/detached.img")));
        BuildDriveList();
    }
    if (row.path == Reopening::ImageReplaced)
        ASSERT_TRUE(QFile::remove(m_scanned) && QFile::copy(m_otherImage, m_scanned));
    results->m_btnBack->click();
    if (lostVolume || loadImage) {
        // Back leads to the lost-volume or Load Image window; Load Scan is
        // on the drive page.
        ASSERT_TRUE(WaitFor([results] { return !results->isVisible(); }, 5000));
        for (QWidget* window : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_loadImage)})
            if (window)
                window->hide();
        page->show();
    }
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    LoadScanWindow* load = ChooseSavedScan(page, scanFile);
    ASSERT_NE(load, nullptr);
    // A refusal is read and closed (a reloaded scan's completion dialog is
    // left for the test); the watch ends with the window.
    QString refusal;
    QTimer refusals;
    QObject::connect(&refusals, &QTimer::timeout, [&refusal] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            dialog && !qobject_cast<APFSPasswordDlg*>(dialog) && !qobject_cast<MsgInfoDlg*>(dialog)) {
            if (auto* edit = dialog->findChild<QTextEdit*>())
                refusal = edit->toPlainText();
            dialog->done(0);
        }
    });
    refusals.start(50);
    QTest::mouseClick(load->m_pRecoverButton, Qt::LeftButton);
    if (row.path == Reopening::BesideItsCopy || row.path == Reopening::TwinAlone
        || row.path == Reopening::ImageReplaced) {
        ASSERT_TRUE(WaitFor([&refusal] { return !refusal.isEmpty(); }, 60000));
        EXPECT_TRUE(refusal.contains(row.path == Reopening::BesideItsCopy
                                         ? QStringLiteral("More than one connected drive could be the media")
                                         : QStringLiteral("Please make sure to connect the media")))
            << refusal.toStdString();
        EXPECT_TRUE(load->isVisible());
        EXPECT_EQ(pApp.m_pResultsWindow, results) << "a reload was started";
        std::printf("[ figure ] %s: refused, 0 files saved\n", row.name.c_str());
        load->hide();
        page->hide();
        return;
    }
    ASSERT_TRUE(WaitFor([load] { return !load->isVisible(); }, 60000)) << refusal.toStdString();
    refusals.stop();
    ScanResults* reopened = pApp.m_pResultsWindow;
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(WaitForThread(reopened->m_threadScanInfo));
    // The reload ends as a scan does, with its notice of what was found.
    ASSERT_TRUE(WaitFor([] { return CompletionDialog() != nullptr; }, 30000));
    CompletionDialog()->close();
    ASSERT_TRUE(WaitFor([reopened] {
        return reopened->RecoverButton->isEnabled() && !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading
               && !pApp.m_bMarkingChildren;
    }, 30000)) << "showing " << int(pApp.m_bShowingItems) << " enabled " << reopened->RecoverButton->isEnabled();

    if (row.path == Reopening::AttachedAgain) {
        ASSERT_TRUE(QFile::rename(m_scanned, m_disks + QStringLiteral("/c-scanned.img")));
        m_scanned = m_disks + QStringLiteral("/c-scanned.img");
        BuildDriveList();
    }

    // Everything found starts marked: Recover saves it all.
    QTemporaryDir into;
    Person person;
    person.destination = into.path();
    person.renameAll = true;
    person.Watch();
    QTest::mouseClick(reopened->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&person] { return person.finished; }, 120000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(reopened->m_threadSaving));
    if (row.path == Reopening::AttachedAgain) {
        EXPECT_TRUE(person.messages.join(QLatin1Char('|')).contains(QStringLiteral("The scanned disk has changed.")))
            << person.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(SavedPaths(into.path()), QStringList());
        std::printf("[ figure ] %s: %d files saved after the disk came back under another name\n", row.name.c_str(),
                    int(SavedPaths(into.path()).size()));
        reopened->hide();
        page->hide();
        return;
    }

    // Every live file the outside reader lists, saved under its path with its bytes.
    const QString root = into.path() + QStringLiteral("/#Root/");
    const QStringList saved = SavedPaths(into.path());
    int counted = 0, equal = 0, theirs = 0;
    const auto compare = [&](const QString& path, const QByteArray& bytes) {
        ++theirs;
        if (!QFileInfo::exists(root + path)) {
            std::printf("[ figure ] %s: not saved: %s\n", row.name.c_str(), qPrintable(path));
            // An empty file of a Mac volume holds nothing the scan could
            // have lost: it is saved as an empty file.
            const bool mac = QString::fromStdString(row.scanned).contains(QLatin1String("apfs"))
                             || QString::fromStdString(row.scanned).contains(QLatin1String("hfs"));
            if (bytes.isEmpty() && mac && row.path == Reopening::Reopened)
                ADD_FAILURE() << "an empty file is not saved: " << path.toStdString();
            return;
        }
        ++counted;
        if (SavedBytes(root + path) == bytes)
            ++equal;
        else
            ADD_FAILURE() << "not the scanned disk's bytes: " << path.toStdString();
    };
    if (row.reference.empty()) {
        const QList<ListedItem> items = ListWithFls(m_scanned, row.fsSector);
        const QHash<QString, QByteArray> bytes = ReadLiveFiles(m_scanned, items, row.fsSector);
        for (const ListedItem& item : items)
            if (!item.folder && !item.deleted)
                compare(item.path, bytes.value(item.inode));
    } else if (QString::fromStdString(row.reference).endsWith(QLatin1String(".json"))) {
        QFile manifest(FixturePath(row.reference));
        EXPECT_TRUE(manifest.open(QIODevice::ReadOnly));
        const QJsonArray files = QJsonDocument::fromJson(manifest.readAll()).object().value(QStringLiteral("files")).toArray();
        for (const QJsonValue value : files) {
            const QJsonObject file = value.toObject();
            const QString path = file.value(QStringLiteral("path")).toString();
            ++theirs;
            if (!QFileInfo::exists(root + path)) {
                std::printf("[ figure ] %s: not saved: %s\n", row.name.c_str(), qPrintable(path));
                continue;
            }
            ++counted;
            if (QCryptographicHash::hash(FileBytes(root + path), QCryptographicHash::Md5).toHex()
                == file.value(QStringLiteral("md5")).toString().toLatin1())
                ++equal;
            else
                ADD_FAILURE() << "not the scanned disk's bytes: " << path.toStdString();
        }
    } else {
        const QString reference = FixturePath(row.reference);
        for (QDirIterator it(reference, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString file = it.next();
            compare(file.mid(reference.size() + 1), FileBytes(file));
        }
    }
    int same = 0;
    if (row.savedEarlier) {
        // The file an earlier version saved kept only the files' extents:
        // links and resource forks (the "._" files) are not saved again,
        // each link is named with the reason, and the summary says once why
        // the other files come without their forks and attributes.
        const QString summary = person.messages.join(QLatin1Char('\n'));
        QStringList expected, links;
        for (const QString& path : SavedPaths(before.path())) {
            if (QFileInfo(before.path() + QLatin1Char('/') + path).isSymLink())
                links << path;
            else if (!path.section(QLatin1Char('/'), -1).startsWith(QLatin1String("._")))
                expected << path;
        }
        EXPECT_EQ(saved, expected) << "the reopened scan saved other files than the scan";
        EXPECT_FALSE(links.isEmpty());
        for (const QString& link : links) {
            const QString named = QStringLiteral("  ") + link + QStringLiteral(": a saved scan keeps no link target");
            EXPECT_TRUE(summary.contains(named)) << named.toStdString() << "\n" << summary.toStdString();
        }
        EXPECT_TRUE(summary.contains(QStringLiteral("The scan was saved by an earlier version, which kept no resource "
                                                    "forks or extended attributes: the files were saved without them.")))
            << summary.toStdString();
        for (const QString& path : expected)
            if (saved.contains(path)
                && SavedBytes(into.path() + QLatin1Char('/') + path) == SavedBytes(before.path() + QLatin1Char('/') + path))
                ++same;
            else
                ADD_FAILURE() << "not what the scan saved: " << path.toStdString();
    } else if (savesAfterReload) {
        // A saved scan keeps what a save makes beside a file's bytes: the
        // reopened scan saves every file the scan saved, links and resource
        // forks (the "._" files beside their files) too, with the same
        // bytes, link targets and attributes, and names no file as not saved
        // whole that the scan itself saved whole.
        const QStringList first = SavedPaths(before.path());
        EXPECT_EQ(saved, first) << "the reopened scan saved other files than the scan";
        const QString summary = person.messages.join(QLatin1Char('\n'));
        EXPECT_EQ(NamedFiles(person.messages), namedByTheScan) << summary.toStdString();
        int links = 0, forks = 0;
        for (const QString& path : first) {
            links += QFileInfo(before.path() + QLatin1Char('/') + path).isSymLink() ? 1 : 0;
            forks += path.section(QLatin1Char('/'), -1).startsWith(QLatin1String("._")) ? 1 : 0;
        }
        // The Mac's volume holds a link and a resource fork.
        if (row.scanned == "macvol/apfs-mac.img") {
            EXPECT_GT(links, 0) << summary.toStdString();
            EXPECT_GT(forks, 0) << summary.toStdString();
        }
        for (const QString& path : first)
            if (saved.contains(path)
                && SavedBytes(into.path() + QLatin1Char('/') + path) == SavedBytes(before.path() + QLatin1Char('/') + path)
                && UserAttributes(into.path() + QLatin1Char('/') + path)
                       == UserAttributes(before.path() + QLatin1Char('/') + path))
                ++same;
            else
                ADD_FAILURE() << "not what the scan saved: " << path.toStdString();
    }
    std::printf("[ figure ] %s: %d of %d files equal to the outside reader (%d of its %d files saved, %d saved in all, "
                "%d the same as the scan saved)\n",
                row.name.c_str(), equal, counted, counted, theirs, static_cast<int>(saved.size()), same);
    EXPECT_GT(counted, 0) << person.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(equal, counted);
    reopened->hide();
    page->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, ReopenedScan,
    ::testing::Values(Reopening{"Fat16", "fat/fat16.img", "fat/fat16-archive.img"},
                      Reopening{"ExFat", "exfat/exfat-packed.img", "exfat/exfat-4k.img"},
                      Reopening{"Fat16Deep", "fat/fat16.img", "fat/fat16-archive.img", 0, Reopening::Reopened, true},
                      Reopening{"ExFatDeep", "exfat/exfat-packed.img", "exfat/exfat-4k.img", 0, Reopening::Reopened,
                                true},
                      Reopening{"Ntfs", "ntfs-sweep/s512-c4096.img", "ntfs-sweep/s512-c2048.img"},
                      Reopening{"NtfsDeep", "ntfs-sweep/s512-c4096.img", "ntfs-sweep/s512-c2048.img", 0,
                                Reopening::Reopened, true},
                      // Compressed and sparse files, beside a volume of other clusters.
                      Reopening{"NtfsCompressed", "ntfs/ntfs512.img", "ntfs/ntfs4096.img"},
                      // The same found by the deep scan: a file whose runs go on in
                      // extension records named by its attribute list, among them.
                      Reopening{"NtfsCompressedDeep", "ntfs/ntfs512.img", "ntfs/ntfs4096.img", 0, Reopening::Reopened,
                                true},
                      Reopening{"NtfsCompressedDeep4K", "ntfs/ntfs4096.img", "ntfs/ntfs512.img", 0,
                                Reopening::Reopened, true},
                      // A volume a Mac made, beside another of the same 4,153,344 bytes.
                      Reopening{"HfsPlus", "macvol/hfsplus-mac.img", "macvol/apfs-mac.img"},
                      Reopening{"HfsPlusDeepBesideAnOlderCopy", "reopening/hfsplus-a.img", "reopening/hfsplus-b.img", 0,
                                Reopening::Reopened, true},
                      Reopening{"HfsPlusDeepOlderCopyAlone", "reopening/hfsplus-a.img", "reopening/hfsplus-b.img", 0,
                                Reopening::TwinAlone, true},
                      Reopening{"HfsPlusDeep", "macvol/hfsplus-mac.img", "macvol/apfs-mac.img", 0, Reopening::Reopened,
                                true},
                      // Volumes formatted alike: one file's record tells them apart.
                      Reopening{"HfsPlusBesideAnOlderCopy", "reopening/hfsplus-a.img", "reopening/hfsplus-b.img"},
                      Reopening{"HfsPlusOlderCopyAlone", "reopening/hfsplus-a.img", "reopening/hfsplus-b.img", 0,
                                Reopening::TwinAlone},
                      Reopening{"NtfsDeepOtherDiskAlone", "ntfs-sweep/s512-c4096.img", "ntfs-sweep/s512-c2048.img", 0,
                                Reopening::TwinAlone, true},
                      // Classic HFS, which hformat made, beside the same in a partition map.
                      Reopening{"ClassicHfs", "macvol/hfs-1.img", "macvol/hfs-1-apm.img", 0, Reopening::Reopened, false,
                                "macvol/hfs-1.ref"},
                      Reopening{"Apfs", "macvol/apfs-mac.img", "macvol/hfsplus-mac.img", 0, Reopening::Reopened, false,
                                "macvol/apfs-mac.ref"},
                      // Beside the same volume before it was encrypted: the
                      // same identifier, another state.
                      Reopening{"EncryptedApfs", "apfs-encrypted/encrypted.img", "apfs-encrypted/plain-twin.img", 0,
                                Reopening::Reopened, false, "apfs-encrypted/encrypted.json", "correct horse"},
                      // The FAT16 volume of a disk that lost its partition table,
                      // beside another such disk of the same size.
                      Reopening{"LostVolume", "lost-volumes/wiped.img", "lost-volumes/backups.img", 2048,
                                Reopening::LostVolume},
                      // Images of the two FAT16 disks made by Create Image, opened through Load Image.
                      Reopening{"LoadImage", "fat/fat16.img", "fat/fat16-archive.img", 0, Reopening::LoadImage},
                      // The same volume written since (one date of a root file changed).
                      Reopening{"LoadImageReplaced", "fat/fat16.img", "fat/fat16-plainroot.img", 0,
                                Reopening::ImageReplaced},
                      // A FAT16 volume whose root holds no file, attached alone.
                      Reopening{"Fat16OtherAlone", "fat/fat16.img", "fat/fat16-archive.img", 0, Reopening::TwinAlone},
                      // An exFAT volume of the same size and layout that holds nothing.
                      Reopening{"ExFatOtherAlone", "exfat/exfat-packed.img", "exfat/exfat-empty.img", 0,
                                Reopening::TwinAlone},
                      // Two exFAT cards formatted and filled alike, only their labels differ.
                      Reopening{"ExFatTwinCardAlone", "exfat/exfat-CARDA.img", "exfat/exfat-CARDB.img", 0,
                                Reopening::TwinAlone},
                      // Two FAT32 disks of one size whose roots hold folders only, their labels and
                      // the folders' times telling them apart.
                      Reopening{"Fat32FolderRootBesideAnotherCard", "fat/fat32-DISKA.img", "fat/fat32-DISKB.img"},
                      // A camera card whose root holds only its folder, beside an exFAT disk of its size.
                      Reopening{"FatCardBesideAnExFatDisk", "fat/fat16-card.img", "exfat/exfat-packed.img"},
                      Reopening{"Fat16NamesSwapped", "fat/fat16.img", "fat/fat16-archive.img", 0,
                                Reopening::NamesSwapped},
                      Reopening{"ExFatNamesSwapped", "exfat/exfat-packed.img", "exfat/exfat-4k.img", 0,
                                Reopening::NamesSwapped},
                      Reopening{"NtfsNamesSwapped", "ntfs-sweep/s512-c4096.img", "ntfs-sweep/s512-c2048.img", 0,
                                Reopening::NamesSwapped},
                      Reopening{"HfsPlusNamesSwapped", "macvol/hfsplus-mac.img", "macvol/apfs-mac.img", 0,
                                Reopening::NamesSwapped},
                      // Files compressed into their resource fork and into their
                      // attribute, beside the same tree without the first.
                      Reopening{"ApfsCompressed", "apfs/clean.img", "apfs/plain.img", 0, Reopening::Reopened, false,
                                "macvol/apfs-writer.ref"},
                      // Files the HFS+ volume keeps compressed, beside a volume of its size without them.
                      Reopening{"HfsPlusCompressed", "hfs-sweep/hfsplus-compressed.img", "hfs-sweep/hfsplus-b4096.img"},
                      Reopening{"HfsPlusCompressedDeep", "hfs-sweep/hfsplus-compressed.img", "hfs-sweep/hfsplus-b4096.img",
                                0, Reopening::Reopened, true},
                      Reopening{"ApfsNamesSwapped", "macvol/apfs-mac.img", "macvol/hfsplus-mac.img", 0,
                                Reopening::NamesSwapped, false, "macvol/apfs-mac.ref"},
                      // The Mac's volume reopened from a file an earlier version saved.
                      Reopening{"ApfsSavedEarlier", "macvol/apfs-mac.img", "macvol/hfsplus-mac.img", 0,
                                Reopening::Reopened, false, "macvol/apfs-mac.ref", {}, true},
                      Reopening{"Fat16BesideItsCopy", "fat/fat16.img", "fat/fat16.img", 0, Reopening::BesideItsCopy},
                      Reopening{"Fat16AttachedAgain", "fat/fat16.img", "fat/fat16-archive.img", 0,
                                Reopening::AttachedAgain}),
    [](const ::testing::TestParamInfo<Reopening>& info) { return info.param.name; });
