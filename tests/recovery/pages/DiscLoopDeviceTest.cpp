// A disc image attached as a loop device (losetup -r), as a person attaches
// it: it is a disc on the drive page, its scan shows the disc's views,
// and Recover saves a view's files with the bytes the outside readers give.
// UDF volumes of every revision, block size and medium mkudffs formats save
// whole, as udfclient reads them back, files in pieces on blocks smaller
// than a sector too.
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DriveTile.h"
#include "tests/support/WaitFor.h"
#include "tests/recovery/filesystems/optical/OpticalHarness.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/TestLoopDisks.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

QByteArray Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// The files saved below a folder: path → bytes.
QMap<QString, QByteArray> SavedFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(path.mid(folder.size() + 1), file.readAll());
    }
    return files;
}

// What lands on disk of one saved or extracted file: its bytes, or the
// path a symbolic link leads to, and its modification time.
struct Landed
{
    QByteArray bytes;
    QByteArray link;
    qint64 modified = 0;
    bool operator==(const Landed& o) const { return bytes == o.bytes && link == o.link && modified == o.modified; }
};

void PrintTo(const Landed& landed, std::ostream* os)
{
    *os << (landed.link.isEmpty() ? std::to_string(landed.bytes.size()) + " bytes" : "-> " + landed.link.toStdString())
        << " at " << landed.modified;
}

// Every file and link below a folder: path → what landed. A link's own
// time is left out: the outside readers do not set it.
QMap<QString, Landed> LandedFiles(const QString& folder)
{
    QMap<QString, Landed> files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        Landed landed;
        const QByteArray native = QFile::encodeName(path);
        char target[4096];
        const ssize_t length = ::readlink(native.constData(), target, sizeof target);
        if (length >= 0) {
            landed.link = QByteArray(target, int(length));
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            landed.bytes = file.readAll();
            landed.modified = QFileInfo(path).lastModified().toSecsSinceEpoch();
        }
        files.insert(path.mid(folder.size() + 1), landed);
    }
    return files;
}

// One view of a disc, its folder below the drive's saved folder, and how
// the outside reader extracts it: osirrox through Rock Ridge, Joliet or
// plain ISO 9660 (of the session starting at `session`, 0 for the newest),
// 7z through UDF, or hfsutils through HFS; isoinfo through plain ISO 9660
// where its names are the writer's own bytes (level 4: osirrox changes those
// beyond ASCII); or the tree the disc was made of, for a level-4 disc's
// enhanced tree, which none of them reads.
struct ViewOnDisc
{
    std::string folder;
    std::string reader;   // "rockridge", "joliet", "iso", "udf", "hfs", "isoinfo" or "source"
    int session = 0;
};

struct DiscViews
{
    std::string image;
    std::string label;
    std::vector<ViewOnDisc> views;
};

void PrintTo(const DiscViews& disc, std::ostream* os)
{
    *os << disc.image;
}

// The files of a disc's HFS volume as hcopy copies them out (its data forks,
// under their Mac Roman names); hfsutils keep the volume they opened in $HOME.
bool ExtractHfs(const QString& image, const QString& into)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    const auto run = [&environment](const QString& program, const QStringList& arguments, QByteArray* out = nullptr) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        const bool ran = process.waitForFinished(60000) && process.exitCode() == 0;
        if (out)
            *out = process.readAllStandardOutput();
        return ran;
    };
    QByteArray listing;
    if (!run(QStringLiteral("hmount"), {image}) || !run(QStringLiteral("hls"), {QStringLiteral("-aRF1")}, &listing))
        return false;
    QTextCodec* macRoman = QTextCodec::codecForName("Apple Roman");
    // hls -R heads each folder's names with its path (":docs:"); -F ends a
    // folder's name in ":".
    QByteArray folder = ":";
    bool copied = true;
    for (const QByteArray& line : listing.split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(':') && line.endsWith(':')) {
            folder = line;
            continue;
        }
        const QString local = macRoman->toUnicode(folder.mid(1)).replace(QLatin1Char(':'), QLatin1Char('/'));
        const QString name = macRoman->toUnicode(line.endsWith(':') ? line.chopped(1) : line);
        QDir().mkpath(into + QLatin1Char('/') + local);
        if (line.endsWith(':'))
            continue;
        // The arguments reach hcopy in UTF-8, not in the volume's Mac Roman:
        // a name beyond ASCII is named by hfsutils' own pattern, "?" for
        // each such byte.
        QByteArray pattern = folder + line;
        for (char& c : pattern)
            if (static_cast<unsigned char>(c) >= 0x80)
                c = '?';
        copied = run(QStringLiteral("hcopy"), {QStringLiteral("-r"), QString::fromLatin1(pattern),
                                               into + QLatin1Char('/') + local + name})
                 && copied;
    }
    run(QStringLiteral("humount"), {});
    return copied;
}

// The files of one view as the outside reader extracts them into `into`.
bool Extract(const QString& image, const ViewOnDisc& view, const QString& into)
{
    QStringList arguments;
    if (view.reader == "hfs")
        return ExtractHfs(image, into);
    if (view.reader == "source")
        return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), OpticalImage(QStringLiteral("sweepsrc/.")),
                                                        into}) == 0;
    if (view.reader == "isoinfo") {
        for (const QString& path : ListWithIsoinfo(image, {QStringLiteral("-l")}).keys()) {
            QDir().mkpath(QFileInfo(into + QLatin1Char('/') + path).path());
            if (path.endsWith(QLatin1Char('/')))
                continue;
            QFile file(into + QLatin1Char('/') + path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(Output(QStringLiteral("isoinfo"), {QStringLiteral("-i"), image, QStringLiteral("-x"),
                                                          QLatin1Char('/') + path}));
        }
        return true;
    }
    if (view.reader == "udf")
        return QProcess::execute(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-tudf"), QStringLiteral("-y"),
                                                       QStringLiteral("-o") + into, image}) == 0;
    if (view.session)
        arguments << QStringLiteral("-load") << QStringLiteral("sbsector") << QString::number(view.session);
    if (view.reader == "joliet")
        arguments << QStringLiteral("-read_fs") << QStringLiteral("norock");
    else if (view.reader == "iso")
        arguments << QStringLiteral("-read_fs") << QStringLiteral("ecma119");
    arguments << QStringLiteral("-osirrox") << QStringLiteral("on") << QStringLiteral("-indev") << image
              << QStringLiteral("-extract") << QStringLiteral("/") << into;
    QProcess xorriso;
    xorriso.start(QStringLiteral("xorriso"), arguments);
    return xorriso.waitForFinished(60000) && xorriso.exitCode() == 0;
}

class DiscLoopDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, true);
    }
    void TearDown() override
    {
        delete pApp.m_pDriveListWindow;
    }
    // Attaches an image read-only; empty when this machine lets no loop device be made.
    QString Attach(const QString& image) { return m_loops.Attach(image); }
    // The photo edition's drive page, listing the disks attached now.
    DriveListWindow* ShowDrivePage()
    {
        pApp.m_nEdition = 16;
        BuildDriveList();
        auto* page = new DriveListWindow;
        pApp.m_pDriveListWindow = page;
        page->show();
        return page;
    }
    // The disc tile whose name starts with `label`, clicked and scanned;
    // the track of the disc in the results tree, or null. `notice` receives
    // what the completion dialog says.
    QTreeWidgetItem* ScanDisc(DriveListWindow* page, const QString& label, QString* notice = nullptr)
    {
        CustomDriveWidget* disc = nullptr;
        QStringList names;
        for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles)) {
            names << tile->m_pNameBox->text();
            if (tile->GetCustomDriveID().startsWith(QLatin1String("CD")) && tile->m_pNameBox->text().startsWith(label))
                disc = tile;
        }
        EXPECT_NE(disc, nullptr) << names.join(QLatin1String(" | ")).toStdString();
        if (!disc)
            return nullptr;
        disc->m_pDriveButton->click();
        EXPECT_EQ(pApp.m_bCDMode, 1);
        page->m_pScanButton->click();
        // The scan's engine sets the window it fills: read it once the scan has ended.
        if (!WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000))
            return nullptr;
        if (notice)
            *notice = CompletionDialog()->DataFoundLabel->text();
        CompletionDialog()->close();
        ScanResults* results = pApp.m_pResultsWindow;
        if (!results)
            return nullptr;
        QTreeWidgetItem* drive = results->m_treeLeft->topLevelItem(0);
        return ChildNamed(ChildNamed(drive, QStringLiteral("Session 1")), QStringLiteral("Track 1"));
    }
    // Marks one view of the track with a click and saves it through Recover.
    QMap<QString, QByteArray> SaveView(QTreeWidgetItem* view, const QString& into, QString* savedInto = nullptr)
    {
        ScanResults* results = pApp.m_pResultsWindow;
        for (QTreeWidgetItem* up = view->parent(); up; up = up->parent())
            up->setExpanded(true);
        QApplication::processEvents();
        ClickCheckBox(results->m_treeLeft, view);
        Person person;
        person.destination = into;
        person.Watch();
        QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&person] { return person.finished; }, 60000)) << "the save did not end";
        EXPECT_TRUE(WaitForThread(results->m_threadSaving));
        EXPECT_TRUE(person.messages.value(0).contains(QStringLiteral("saved")))
            << person.messages.join(QLatin1Char('|')).toStdString();
        // The view's folder by its whole name (a view's title can hold
        // characters a name filter reads otherwise).
        for (QDirIterator folder(into, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); folder.hasNext();)
            if (QFileInfo(folder.next()).fileName() == view->text(0)) {
                if (savedInto)
                    *savedInto = folder.filePath();
                return SavedFiles(folder.filePath());
            }
        return QMap<QString, QByteArray>();
    }

    // Overwrites one sector of a copy of a disc.
    static bool Overwrite(const QString& copy, long long sector)
    {
        QFile disc(copy);
        return disc.open(QIODevice::ReadWrite) && disc.seek(sector * 2048)
               && disc.write(QByteArray(2048, char(0xE5))) == 2048;
    }

    WidgetTestState m_state;
    // Only the discs attached here are listed, never a disk of the machine.
    TestLoopDisks m_loops;
};

// A UDF image, the label its tile shows, and the folder holding what an
// outside reader gets from it.
struct UdfImage
{
    std::string image;
    std::string label;
    std::string expected;
};

// An image mkudffs formatted and udfclient filled.
UdfImage Filled(const std::string& stem, const std::string& label)
{
    return {stem + ".img", label, stem + ".img.files"};
}

void PrintTo(const UdfImage& image, std::ostream* os)
{
    *os << image.image;
}

class DiscLoopDeviceUdf : public DiscLoopDevice, public ::testing::WithParamInterface<UdfImage>
{
};

class DiscLoopDeviceViews : public DiscLoopDevice, public ::testing::WithParamInterface<DiscViews>
{
};

// A case's name: its image's, letters and digits kept.
template <typename Disc>
std::string ImageTestName(const ::testing::TestParamInfo<Disc>& info)
{
    std::string name = info.param.image;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

TEST_F(DiscLoopDevice, IsoImageIsADiscWhoseViewSavesAsIsoinfoExtractsIt)
{
    const QString iso = OpticalImage(QStringLiteral("xorriso-jr.iso"));
    if (Attach(iso).isEmpty())
        GTEST_SKIP() << "no loop device can be attached here";
    DriveListWindow* page = ShowDrivePage();
    Shot(QStringLiteral("hW-disc-loop-devices"));

    // xorriso's -J -R disc: its first view, every file as isoinfo extracts
    // it through that view (Rock Ridge names, or ISO 9660 ones with their
    // version).
    QTreeWidgetItem* track = ScanDisc(page, QStringLiteral("XORRISO"));
    ASSERT_NE(track, nullptr);
    ASSERT_GE(track->childCount(), 2);
    Shot(QStringLiteral("hW-disc-loop-results"));
    // Everything found starts marked: the drive's box clears the marks, so
    // that the view's box marks that view alone.
    ClickCheckBox(pApp.m_pResultsWindow->m_treeLeft, track->parent()->parent());
    ASSERT_EQ(track->child(0)->checkState(0), Qt::Unchecked);
    QTemporaryDir isoInto;
    const QMap<QString, QByteArray> isoSaved = SaveView(track->child(0), isoInto.path());
    const bool rockRidge = isoSaved.contains(QStringLiteral("big.bin"));
    const QStringList view = rockRidge ? QStringList{QStringLiteral("-R")} : QStringList();
    QStringList listed;
    for (const QString& path : ListWithIsoinfo(iso, view + QStringList{QStringLiteral("-l")}).keys())
        if (!path.endsWith(QLatin1Char('/')))
            listed << path;
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(QStringList(isoSaved.keys()), listed);
    for (auto it = isoSaved.cbegin(); it != isoSaved.cend(); ++it) {
        const QString inside = QLatin1Char('/') + it.key() + (rockRidge ? QString() : QStringLiteral(";1"));
        EXPECT_TRUE(it.value() == Output(QStringLiteral("isoinfo"), view + QStringList{QStringLiteral("-i"), iso,
                                                                                       QStringLiteral("-x"), inside}))
            << it.key().toStdString();
    }

    pApp.m_pResultsWindow->hide();
    page->hide();
}

// A copy of xorriso's Joliet and Rock Ridge disc whose folder "docs" of the
// ISO 9660 tree (which Rock Ridge reads too) is overwritten: the scan's end
// names that folder in both views, and the Joliet view, whose folders are
// its own, still lists it whole.
TEST_F(DiscLoopDevice, FolderOverwrittenIsNamedAtTheScansEnd)
{
    QTemporaryDir work;
    const QString iso = work.filePath(QStringLiteral("damaged.iso"));
    ASSERT_TRUE(QFile::copy(OpticalImage(QStringLiteral("sweep-XJ.iso")), iso));
    // isoinfo lists each folder with its first sector.
    long long sector = -1;
    for (const QString& line : QString::fromUtf8(Output(QStringLiteral("isoinfo"), {QStringLiteral("-l"),
                                                                                      QStringLiteral("-i"), iso}))
                                   .split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('d')) && line.simplified().endsWith(QLatin1String("] DOCS"))) {
            sector = line.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0).simplified().section(' ', 0, 0)
                         .toLongLong();
            break;
        }
    }
    ASSERT_GT(sector, 0);
    ASSERT_TRUE(Overwrite(iso, sector));
    if (Attach(iso).isEmpty())
        GTEST_SKIP() << "no loop device can be attached here";
    QString notice;
    QTreeWidgetItem* track = ScanDisc(ShowDrivePage(), QStringLiteral("XJ"), &notice);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(notice.endsWith(QStringLiteral("\n\nSome sectors of these folders could not be read; files in them may "
                                               "be missing:\n/XJ (ISO 9660)/DOCS\n/XJ (Rock Ridge)/docs")))
        << notice.toStdString();
    QTreeWidgetItem* joliet = ChildNamed(track, QStringLiteral("XJ (Joliet)"));
    ASSERT_NE(joliet, nullptr);
    joliet->setExpanded(true);
    QTreeWidgetItem* docs = ChildNamed(joliet, QStringLiteral("docs"));
    ASSERT_NE(docs, nullptr);
    docs->setExpanded(true);
    QApplication::processEvents();
    QStringList listed;
    for (int i = 0; i < docs->childCount(); ++i)
        listed << docs->child(i)->text(0);
    EXPECT_EQ(listed, QStringList{QStringLiteral("a")}) << "the tree shows folders; the Joliet folder is whole";
    pApp.m_pResultsWindow->hide();
}

// The same of genisoimage's UDF bridge: the block of the UDF folder "docs"
// (its file identifiers, the first naming "report.txt") overwritten, that
// folder of the UDF view is named; the ISO 9660 view's folders are its own.
TEST_F(DiscLoopDevice, UdfFolderOverwrittenIsNamedAtTheScansEnd)
{
    QTemporaryDir work;
    const QString iso = work.filePath(QStringLiteral("damaged.iso"));
    ASSERT_TRUE(QFile::copy(OpticalImage(QStringLiteral("udftree.iso")), iso));
    QFile disc(iso);
    ASSERT_TRUE(disc.open(QIODevice::ReadOnly));
    const QByteArray bytes = disc.readAll();
    disc.close();
    // A name of a UDF identifier: its 8-bit compression code, then its bytes.
    const int at = bytes.indexOf(QByteArray("\x08report.txt"));
    ASSERT_GT(at, 0);
    const long long sector = at / 2048;
    ASSERT_EQ(bytes.mid(int(sector * 2048), 2), QByteArray("\x01\x01", 2)) << "the folder's block starts there";
    ASSERT_TRUE(Overwrite(iso, sector));
    if (Attach(iso).isEmpty())
        GTEST_SKIP() << "no loop device can be attached here";
    QString notice;
    ASSERT_NE(ScanDisc(ShowDrivePage(), QStringLiteral("UDFTREE"), &notice), nullptr);
    EXPECT_TRUE(notice.endsWith(QStringLiteral("\n\nSome sectors of these folders could not be read; files in them may "
                                               "be missing:\n/UDFTREE (UDF)/docs")))
        << notice.toStdString();
    pApp.m_pResultsWindow->hide();
}

// Each UDF volume: its view marked and recovered, every file the outside
// reader gets is saved under its name with its bytes, and nothing else is.
TEST_P(DiscLoopDeviceUdf, ViewSavesEveryFileAsUdfclientReadsIt)
{
    const UdfImage& udf = GetParam();
    if (Attach(OpticalImage(QString::fromStdString(udf.image))).isEmpty())
        GTEST_SKIP() << "no loop device can be attached here";
    DriveListWindow* page = ShowDrivePage();
    const bool shown = udf.image == "udf-hd-201-4096-long.img";
    if (shown)
        Shot(QStringLiteral("hW-disc-loop-udf-devices"));

    QString notice;
    QTreeWidgetItem* track = ScanDisc(page, QString::fromStdString(udf.label), &notice);
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(notice.contains(QLatin1String("could not be read"))) << notice.toStdString();
    if (shown)
        Shot(QStringLiteral("hW-disc-loop-udf-results"));
    // The UDF view: the one with the tree's lower-case names (a bridge's
    // ISO 9660 view has them in upper case).
    QTreeWidgetItem* view = nullptr;
    for (int i = 0; i < track->childCount(); ++i)
        if (ChildNamed(track->child(i), QStringLiteral("docs")))
            view = track->child(i);
    ASSERT_NE(view, nullptr);
    // Everything found starts marked: the drive's box clears the marks, the
    // view's marks that view alone.
    QTreeWidgetItem* drive = track->parent()->parent();
    ClickCheckBox(pApp.m_pResultsWindow->m_treeLeft, drive);
    ASSERT_EQ(view->checkState(0), Qt::Unchecked);
    QTemporaryDir into;
    QString folder;
    const QMap<QString, QByteArray> saved = SaveView(view, into.path(), &folder);
    const QMap<QString, QByteArray> expected = SavedFiles(OpticalImage(QString::fromStdString(udf.expected)));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(QStringList(saved.keys()), QStringList(expected.keys()));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(saved.value(it.key()) == it.value()) << it.key().toStdString();
    // Each file takes the bytes and modification time 7z extracts
    // (udfclient leaves the time of extraction; 7z reads no volume of
    // 1024- or 4096-byte blocks nor of a packet-written medium).
    const std::set<std::string> unreadBy7z{"udf-hd-201-4096-long.img", "udf-cdrw-201-2048-inicb.img",
                                           "udf-cdrw-150-2048-inicb.img", "udf-dvdrw-201-2048-short.img",
                                           "udf-hd-201-1024-pieces.img"};
    QTemporaryDir timed;
    if (!unreadBy7z.count(udf.image)) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-tudf"),
                                                          QStringLiteral("-y"), QStringLiteral("-o") + timed.path(),
                                                          OpticalImage(QString::fromStdString(udf.image))}),
                  0);
        const QMap<QString, Landed> landed = LandedFiles(folder);
        const QMap<QString, Landed> extracted = LandedFiles(timed.path());
        ASSERT_EQ(QStringList(landed.keys()), QStringList(extracted.keys()));
        for (auto it = extracted.cbegin(); it != extracted.cend(); ++it)
            EXPECT_EQ(landed.value(it.key()), *it) << it.key().toStdString();
    }

    pApp.m_pResultsWindow->hide();
    page->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, DiscLoopDeviceUdf,
    ::testing::Values(Filled("udf-hd-201-512-inicb", "H201B512"), Filled("udf-hd-201-2048-short", "H201B2K"),
                      Filled("udf-hd-201-4096-long", "H201B4K"), Filled("udf-hd-150-512-short", "H150B512"),
                      Filled("udf-hd-150-2048-long", "H150B2K"), Filled("udf-cdrw-201-2048-inicb", "CRW201"),
                      Filled("udf-cdrw-150-2048-inicb", "CRW150"), Filled("udf-dvdrw-201-2048-short", "DRW201"),
                      Filled("udf-dvdram-201-2048-long", "RAM201"),
                      // Files in pieces that start and end inside sectors.
                      Filled("udf-hd-201-512-pieces", "H201P512"), Filled("udf-hd-201-1024-pieces", "H201P1K"),
                      // genisoimage's bridge: UDF beside ISO 9660, with a Greek name.
                      UdfImage{"udftree.iso", "UDFTREE", "tree"}),
    ImageTestName<UdfImage>);

// A disc with everything found marked, as the scan leaves it, saved
// through Recover: every view lands in a folder of its own without a
// question about names, and each holds every file its outside reader
// extracts, under the same name, with the same bytes, link target and
// modification time.
TEST_P(DiscLoopDeviceViews, EveryViewSavesIntoItsOwnFolderAsItsReaderExtractsIt)
{
    const DiscViews& disc = GetParam();
    const QString image = OpticalImage(QString::fromStdString(disc.image));
    if (Attach(image).isEmpty())
        GTEST_SKIP() << "no loop device can be attached here";
    DriveListWindow* page = ShowDrivePage();
    QString notice;
    QTreeWidgetItem* track = ScanDisc(page, QString::fromStdString(disc.label), &notice);
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(notice.contains(QLatin1String("could not be read"))) << notice.toStdString();
    QTreeWidgetItem* drive = track->parent()->parent();
    ASSERT_EQ(drive->checkState(0), Qt::Checked);
    if (disc.image == "multi-chained.iso") {
        pApp.m_pResultsWindow->m_treeLeft->expandAll();
        Shot(QStringLiteral("hW-disc-loop-sessions"));
    }

    QTemporaryDir into;
    Person person;
    person.destination = into.path();
    person.Watch();
    QTest::mouseClick(pApp.m_pResultsWindow->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&person] { return person.finished; }, 120000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(pApp.m_pResultsWindow->m_threadSaving));
    EXPECT_EQ(person.clashes, 0);
    EXPECT_TRUE(person.messages.value(0).contains(QStringLiteral("saved")))
        << person.messages.join(QLatin1Char('|')).toStdString();
    // The drive's folder is the save's root folder.
    const QString saved = into.path() + QStringLiteral("/#Root/");

    for (const ViewOnDisc& view : disc.views) {
        SCOPED_TRACE(view.folder);
        const QString folder = saved + QString::fromStdString(view.folder);
        QStringList made;
        for (QDirIterator it(into.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
            made << it.next().mid(into.path().size());
        ASSERT_TRUE(QFileInfo(folder).isDir()) << made.join(QLatin1Char('|')).toStdString();
        QTemporaryDir extracted;
        ASSERT_TRUE(Extract(image, view, extracted.path()));
        QMap<QString, Landed> expected = LandedFiles(extracted.path());
        ASSERT_FALSE(expected.isEmpty());
        QMap<QString, Landed> landed = LandedFiles(folder);
        // hcopy and isoinfo give a copy the time it was made.
        if (view.reader == "hfs" || view.reader == "isoinfo")
            for (QMap<QString, Landed>* files : {&expected, &landed})
                for (Landed& file : *files)
                    file.modified = 0;
        EXPECT_EQ(QStringList(landed.keys()), QStringList(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(landed.value(it.key()), it.value()) << it.key().toStdString();
    }

    pApp.m_pResultsWindow->hide();
    page->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DiscLoopDeviceViews,
    ::testing::Values(
        // Names and a link longer than a directory record holds, names
        // without an extension, folders below folders.
        DiscViews{"rrgen.iso", "RRGEN",
                  {{"Session 1/Track 1/RRGEN (ISO 9660)", "iso"},
                   {"Session 1/Track 1/RRGEN (Rock Ridge)", "rockridge"},
                   {"Session 1/Track 1/RRGEN (Joliet)", "joliet"}}},
        DiscViews{"rrxor.iso", "RRXOR",
                  {{"Session 1/Track 1/RRXOR (ISO 9660)", "iso"},
                   {"Session 1/Track 1/RRXOR (Rock Ridge)", "rockridge"},
                   {"Session 1/Track 1/RRXOR (Joliet)", "joliet"}}},
        // A file whose directory record and Rock Ridge entry hold two times.
        DiscViews{"rrredated.iso", "REDATED",
                  {{"Session 1/Track 1/REDATED (ISO 9660)", "iso"},
                   {"Session 1/Track 1/REDATED (Rock Ridge)", "rockridge"}}},
        // genisoimage's -J -R -udf hybrid: four views of one tree.
        DiscViews{"hybrid.iso", "HYBRID",
                  {{"Session 1/Track 1/HYBRID (ISO 9660)", "iso"},
                   {"Session 1/Track 1/HYBRID (Rock Ridge)", "rockridge"},
                   {"Session 1/Track 1/HYBRID (Joliet)", "joliet"},
                   {"Session 1/Track 1/HYBRID (UDF)", "udf"}}},
        // Two sessions added by xorriso: each session's views as the reader
        // loads that session.
        DiscViews{"multi-chained.iso", "SECOND",
                  {{"Session 1/Track 1/FIRST (Rock Ridge)", "rockridge", 32},
                   {"Session 1/Track 1/FIRST (Joliet)", "joliet", 32},
                   {"Session 1/Track 1/FIRST (ISO 9660)", "iso", 32},
                   {"Session 2/Track 2/SECOND (Rock Ridge)", "rockridge"},
                   {"Session 2/Track 2/SECOND (Joliet)", "joliet"},
                   {"Session 2/Track 2/SECOND (ISO 9660)", "iso"}}}),
    ImageTestName<DiscViews>);

namespace {

// The same small tree (names beyond ASCII among them) from genisoimage and
// xorriso at each ISO 9660 level and extension they write, HFS hybrids too.
// Each view is compared with its reader.
DiscViews Swept(const std::string& label, const std::vector<std::pair<std::string, std::string>>& views)
{
    DiscViews disc{"sweep-" + label + ".iso", label, {}};
    for (const auto& view : views)
        disc.views.push_back({"Session 1/Track 1/" + label + " (" + view.first + ")", view.second});
    return disc;
}

const std::pair<std::string, std::string> kIso{"ISO 9660", "iso"}, kRock{"Rock Ridge", "rockridge"},
    kJoliet{"Joliet", "joliet"}, kHfs{"HFS", "hfs"};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Sweep, DiscLoopDeviceViews,
    ::testing::Values(Swept("GL1", {kIso}), Swept("GL2", {kIso}), Swept("GL3", {kIso}), Swept("GL4", {{"ISO 9660", "isoinfo"}}),
                      Swept("GJ", {kIso, kJoliet}), Swept("GR", {kIso, kRock}), Swept("GXA", {kIso}),
                      Swept("GHFS", {kIso, kHfs}), Swept("GHFSR", {kIso, kRock, kHfs}), Swept("GHFSXA", {kIso, kHfs}),
                      Swept("XL1", {kIso, kRock}), Swept("XL2", {kIso, kRock}), Swept("XL3", {kIso, kRock}),
                      Swept("XL4", {kIso, {"ISO 9660:1999", "source"}, kRock}), Swept("XJ", {kIso, kRock, kJoliet}),
                      Swept("XR", {kIso, kRock})),
    ImageTestName<DiscViews>);
