// An APFS volume scanned in the results window as a person does it: the
// volume record of the writer's container, the quick scan on the APFS worker
// thread, the found files and folders in the window, and Recover saving them
// with the bytes that were put in.
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "tests/support/WaitFor.h"
#include "tests/recovery/pages/FoundEntryMarks.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/support/ApfsImages.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

QString Fixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/apfs/") + name;
}

QStringList TreeTexts(const QTreeWidgetItem* item)
{
    QStringList texts{item->text(0)};
    for (int child = 0; child < item->childCount(); ++child)
        texts += TreeTexts(item->child(child));
    return texts;
}

// Answers the dialogs of Recover as a person does: the destination, then
// the closing message.
struct Person
{
    QString destination;
    QString message;
    bool finished = false;

    void Watch()
    {
        QTimer::singleShot(20, [this] { Look(); });
    }
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QSavingMainWindow*>(modal)) {
            QSavingMainWindow::SetChooser([this](QWidget*, const QString&) { return destination; });
            QTest::mouseClick(dialog->BrowseButton, Qt::LeftButton);
            QTest::mouseClick(dialog->StartRecoveryButton, Qt::LeftButton);
        } else if (auto* done = qobject_cast<MessageDlgBase*>(modal)) {
            message = done->textEdit->toPlainText();
            done->accept();
            finished = true;
            return;
        }
        Watch();
    }
};

// The program state of a scan started in the data edition's results window.
void PrepareWindowScan()
{
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    pApp.m_bImageSource = 0;
    pApp.m_bThreadBusy = 0;
    if (!pApp.m_pAPFSEngine)
        pApp.m_pAPFSEngine = new QAPFS;
}

// When the notice of the switch to the deep scan showed and hid, and what
// it said.
class SwitchNoticeWatch : public QObject
{
public:
    SwitchNoticeWatch()
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~SwitchNoticeWatch() override { qApp->removeEventFilter(this); }

    QString text;
    qint64 shownAt = -1;
    qint64 hiddenAt = -1;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* notice = qobject_cast<SwitchToDeepScanDialog*>(watched);
        if (notice && event->type() == QEvent::Show && shownAt < 0) {
            shownAt = m_clock.elapsed();
            text = notice->DetailsLabel->text();
        } else if (notice && event->type() == QEvent::Hide && shownAt >= 0 && hiddenAt < 0) {
            hiddenAt = m_clock.elapsed();
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
};

// Closes, while it lives, every message that ends a scan; the switching
// notice is left to close by itself.
class MessageCloser : public QObject
{
public:
    MessageCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && !qobject_cast<SwitchToDeepScanDialog*>(dialog))
                dialog->done(QDialog::Rejected);
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// Starts the quick (or deep) scan of `drive` in a shown results window on
// the APFS worker thread and waits for its end.
std::unique_ptr<ScanResults> ScanInWindow(tagDriveInfo* drive, bool deep = false)
{
    PrepareWindowScan();
    pApp.m_pCurrentDrive = drive;
    auto results = std::make_unique<ScanResults>();
    results->show();
    results->OnInitializeScan();
    MessageCloser closer;
    EXPECT_TRUE(deep ? results->OnDeepScanFromDriveWindow() : results->OnStartScanningProcess());
    EXPECT_TRUE(WaitFor([&results] { return results->m_threadAPFS.isFinished() && !pApp.m_bThreadBusy; }, 120000));
    WaitFor([] { return false; }, 100);
    return results;
}

void EndWindow(std::unique_ptr<ScanResults> results)
{
    results->hide();
    results->CleanList();
    results.reset();
    pApp.m_pCurrentDrive = nullptr;
}

bool Md5Equal(const QString& path, const QByteArray& md5)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5) == md5;
}

} // namespace

TEST(ApfsScanWindow, QuickScanOnTheWorkerThreadAndRecoverSavesTheFilesPutIn)
{
    QFile manifestFile(Fixture(QStringLiteral("manifest.json")));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    const QString container = Fixture(QStringLiteral("clean.img"));
    const QByteArray containerHash = [&container] {
        QFile file(container);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
    }();

    PrepareWindowScan();
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;
    tagDriveInfo drive;
    ASSERT_TRUE(ApfsVolumeRecord(container, QStringLiteral("Writer"), &drive));
    pApp.m_pCurrentDrive = &drive;
    auto results = std::make_unique<ScanResults>();
    results->show();
    results->OnInitializeScan();
    ASSERT_TRUE(results->OnStartScanningProcess());
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000));
    Shot(QStringLiteral("apfs-results"));
    EXPECT_TRUE(CompletionDialog()->DataFoundLabel->text().contains(QStringLiteral("files found in")))
        << CompletionDialog()->DataFoundLabel->text().toStdString();
    CompletionDialog()->close();
    EXPECT_EQ(pApp.m_bDeepScan, 0) << "the quick scan found the files itself";
    EXPECT_EQ(pApp.m_bScanFailed, 0);

    // Every file put in is listed under its folder with its size; the folders
    // are in the tree.
    QMap<QString, long long> found;
    for (const FoundItem& item : FoundItems(2))   // the volume root's id
        if (!item.folder)
            found.insert(item.path, item.size);
    QMap<QString, QByteArray> md5ByPath;
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("path")).toString();
        const long long size = file.value(QStringLiteral("size")).toInt();
        if (size == 0)
            continue;   // no extents, nothing to list
        EXPECT_EQ(found.value(path, -1), size) << path.toStdString();
        md5ByPath.insert(path, QByteArray::fromHex(file.value(QStringLiteral("md5")).toString().toLatin1()));
    }
    EXPECT_GE(md5ByPath.size(), 20);
    ASSERT_GT(results->m_treeLeft->topLevelItemCount(), 0);
    const QStringList folders = TreeTexts(results->m_treeLeft->topLevelItem(0));
    for (const char* folder : {"Documents", "Photos", "Deep", "Ünïcode Földer"})
        EXPECT_TRUE(folders.contains(QString::fromUtf8(folder))) << folder;

    // Recover with everything marked: the bytes that were put in, the
    // compressed file's decoded.
    const unsigned long long files = MarkEveryFoundEntry(results.get());
    QTemporaryDir destination;
    Person person;
    person.destination = destination.path();
    person.Watch();
    QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&person] { return person.finished; }, 120000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(results->m_threadSaving));
    EXPECT_TRUE(person.message.contains(QStringLiteral("%1 file(s) saved.").arg(files))) << person.message.toStdString();
    for (auto it = md5ByPath.constBegin(); it != md5ByPath.constEnd(); ++it)
        EXPECT_TRUE(Md5Equal(destination.path() + QStringLiteral("/#Root/") + it.key(), it.value()))
            << it.key().toStdString();

    results->hide();
    results->CleanList();
    results.reset();
    pApp.m_pCurrentDrive = nullptr;
    EXPECT_TRUE(Md5Equal(container, containerHash)) << "the container was written";
}

// A volume the engine cannot open (software-encrypted, no key yet): the
// worker thread reports the failure, the window says so, and nothing is read.
TEST(ApfsScanWindow, VolumeThatCannotBeOpenedEndsWithTheFailureMessage)
{
    PrepareWindowScan();
    tagDriveInfo drive;
    const QString container = QStringLiteral(SUITE_FIXTURE_DIR "/apfs-encrypted/encrypted.img");
    ASSERT_TRUE(ApfsVolumeRecord(container, QStringLiteral("Writer"), &drive));
    // Read as an image, so that the entry is not refreshed from the disk.
    pApp.m_bImageSource = 1;
    std::memcpy(drive.wszVolumeName, container.utf16(), static_cast<size_t>(container.size()) * 2);
    drive.dwNameLength = static_cast<uint32_t>(container.size() * 2);
    drive.APFSVolumeEntry.bEncrypted = 1;
    pApp.m_pCurrentDrive = &drive;
    auto results = std::make_unique<ScanResults>();
    results->OnInitializeScan();
    QString message;
    CatchNextMessage(&message);
    ASSERT_TRUE(results->m_threadAPFS.SetInitialSettings(false));
    ASSERT_TRUE(WaitFor([&message] { return !message.isEmpty(); }, 60000));
    EXPECT_TRUE(message.contains(QStringLiteral("Failed to scan encrypted drive."))) << message.toStdString();
    // The scan thread sets the flag: read it once the thread has ended.
    ASSERT_TRUE(results->m_threadAPFS.wait(60000));
    EXPECT_EQ(pApp.m_bScanFailed, 1);
    EXPECT_EQ(pApp.m_nFilesFound, 0u) << "nothing was read";
    EXPECT_EQ(pApp.m_nFoldersFound, 0u);
    results->CleanList();
    results.reset();
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_bImageSource = 0;
}

// A quick scan that finds nothing says so while it goes on as a deep scan:
// the notice stays up long enough to be read, and closes before the deep
// scan's results come.
TEST(ApfsScanWindow, TheSwitchToTheDeepScanStaysUpToBeRead)
{
    QTemporaryDir dir;
    const QString container = MakeEmptyApfsContainer(dir.filePath(QStringLiteral("empty.img")), QStringLiteral("Empty"));
    ASSERT_FALSE(container.isEmpty());
    tagDriveInfo drive;
    ASSERT_TRUE(ApfsVolumeRecord(container, QStringLiteral("Empty"), &drive));

    SwitchNoticeWatch watch;
    auto results = ScanInWindow(&drive);
    EXPECT_EQ(pApp.m_bDeepScan, 1) << "the empty volume goes on as a deep scan";
    EXPECT_EQ(watch.text, QStringLiteral("No data found in quick scan!\nSwitching to deep scan to find data in selected drive."));
    ASSERT_GE(watch.shownAt, 0) << "no notice showed";
    ASSERT_GE(watch.hiddenAt, 0) << "the notice stayed up after the scan";
    EXPECT_GE(watch.hiddenAt - watch.shownAt, 1500) << "the notice was up for " << watch.hiddenAt - watch.shownAt << " ms";
    EndWindow(std::move(results));
}

// With only photos asked for, the scan lists the photos and the folders on
// the way to them; every other file and folder is left out. The deep scan
// adds the photos it carves under "Raw Data".
TEST(ApfsScanWindow, PhotosOnlyListsThePhotosAndTheFoldersAboveThem)
{
    tagDriveInfo drive;
    ASSERT_TRUE(ApfsVolumeRecord(Fixture(QStringLiteral("clean.img")), QStringLiteral("Writer"), &drive));
    unsigned char before[sizeof pApp.m_bRecoverSwitch];
    std::memcpy(before, pApp.m_bRecoverSwitch, sizeof before);
    const unsigned char photosOnly[6] = {0, 0, 0, 0, 0, 1};   // everything, ..., photos
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep scan" : "quick scan");
        std::memcpy(pApp.m_bRecoverSwitch, photosOnly, sizeof photosOnly);
        auto results = ScanInWindow(&drive, deep);
        std::memcpy(pApp.m_bRecoverSwitch, before, sizeof before);
        EXPECT_EQ(pApp.m_bDeepScan, deep ? 1 : 0);
        QStringList files;
        QStringList folders;
        for (const FoundItem& item : FoundItems(2))
            (item.folder ? folders : files) << item.path;
        files.sort();
        folders.sort();
        ASSERT_GT(results->m_treeLeft->topLevelItemCount(), 0);
        QStringList tree = TreeTexts(results->m_treeLeft->topLevelItem(0));
        tree.removeFirst();   // the volume itself
        tree.sort();
        if (!deep) {
            EXPECT_EQ(files, QStringList({QStringLiteral("Photos/camera.jpg")}));
            EXPECT_EQ(folders, QStringList({QStringLiteral("Photos")}));
            EXPECT_EQ(tree, QStringList({QStringLiteral("Photos")}));
        } else {
            EXPECT_TRUE(files.contains(QStringLiteral("Photos/camera.jpg"))) << files.join(QLatin1Char(',')).toStdString();
            for (const QString& file : files) {
                const QString extension = file.section(QLatin1Char('.'), -1).toUpper();
                EXPECT_TRUE(extension == QLatin1String("JPG") || extension == QLatin1String("JPEG")) << file.toStdString();
                EXPECT_TRUE(file.startsWith(QLatin1String("Photos/")) || file.startsWith(QLatin1String("Raw Data/")))
                    << file.toStdString();
            }
            for (const QString& folder : folders)
                EXPECT_TRUE(folder == QLatin1String("Photos") || folder.startsWith(QLatin1String("Raw Data")))
                    << folder.toStdString();
            EXPECT_TRUE(folders.contains(QStringLiteral("Photos")));
        }
        EndWindow(std::move(results));
    }
}

namespace {

// The manifest of the writer's containers.
QJsonObject Manifest()
{
    QFile file(Fixture(QStringLiteral("manifest.json")));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The folders of the end notice's list of folders read in part, "/a/b".
QStringList NamedFolders(const QString& notice)
{
    const QString heading = QStringLiteral("files in them may be missing:");
    const int at = notice.indexOf(heading);
    if (at < 0)
        return {};
    QStringList named;
    for (const QString& line : notice.mid(at + heading.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('/')))
            break;
        named << line.trimmed();
    }
    return named;
}

} // namespace

// The deep scan of a copy of the container with one leaf of its file-system
// tree overwritten names, at its end, the folder of every file it no longer
// lists at its place, and only folders the container holds; the deep scans
// of the container itself and of its sound variants name none.
TEST(ApfsScanWindow, DeepScanNamesTheFoldersOfAnOverwrittenLeaf)
{
    const QJsonObject manifest = Manifest();
    const QJsonArray leaves = manifest.value(QStringLiteral("leaves")).toArray();
    ASSERT_GE(leaves.size(), 3);
    QSet<QString> folders{QStringLiteral("/")};
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
        QString path = value.toObject().value(QStringLiteral("path")).toString();
        while (path.contains(QLatin1Char('/'))) {
            path = path.section(QLatin1Char('/'), 0, -2);
            folders << QLatin1Char('/') + path;
        }
    }
    QTemporaryDir work;
    const QString damaged = work.filePath(QStringLiteral("damaged.img"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("--sparse=always"), Fixture(QStringLiteral("clean.img")),
                                                      damaged}),
              0);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(leaves.at(leaves.size() / 2).toArray().at(1).toInt()) * 4096));
        ASSERT_EQ(file.write(QByteArray(4096, char(0xE5))), 4096);
    }
    for (const QString& image : {Fixture(QStringLiteral("clean.img")), Fixture(QStringLiteral("plain.img")),
                                 Fixture(QStringLiteral("case-sensitive.img")), Fixture(QStringLiteral("old-leaf.img")),
                                 damaged}) {
        SCOPED_TRACE(image.toStdString());
        const bool overwritten = image == damaged;
        tagDriveInfo drive;
        ASSERT_TRUE(ApfsVolumeRecord(image, QStringLiteral("Writer"), &drive));
        PrepareWindowScan();
        pApp.m_pCurrentDrive = &drive;
        auto results = std::make_unique<ScanResults>();
        results->show();
        results->OnInitializeScan();
        ASSERT_TRUE(results->OnDeepScanFromDriveWindow());
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000));
        const QString notice = CompletionDialog()->DataFoundLabel->text();
        CompletionDialog()->close();
        EXPECT_EQ(pApp.m_bDeepScan, 1);
        const QStringList named = NamedFolders(notice);
        SCOPED_TRACE(notice.toStdString());
        if (!overwritten) {
            EXPECT_FALSE(notice.contains(QStringLiteral("could not be read")));
            EndWindow(std::move(results));
            continue;
        }
        QSet<QString> found;
        for (const FoundItem& item : FoundItems(2))
            found << item.path;
        int missing = 0;
        for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
            const QString path = value.toObject().value(QStringLiteral("path")).toString();
            if (found.contains(path))
                continue;
            ++missing;
            EXPECT_TRUE(named.contains(QLatin1Char('/') + path.section(QLatin1Char('/'), 0, -2))) << path.toStdString();
        }
        EXPECT_GT(missing, 0) << "the leaf held files";
        ASSERT_FALSE(named.isEmpty());
        for (const QString& folder : named)
            EXPECT_TRUE(folders.contains(folder)) << folder.toStdString();
        EndWindow(std::move(results));
    }
}
