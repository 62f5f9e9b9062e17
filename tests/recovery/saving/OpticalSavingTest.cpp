// Saving from optical discs: each file-system view of a disc image saves with
// the bytes the outside readers give, and an audio track becomes an AIFF
// file that ffmpeg plays back as the samples of the track.
#include "OpticalHarness.h"
#include "SavingHarness.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/DestinationFolder.h"
#include "tests/support/SleuthKit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));   // isoinfo's names
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(120000);
    return process.readAllStandardOutput();
}

// Marks the entries of one view (its root at `rootPath`) and the nodes above it.
void MarkView(const QList<OpticalItem>& items, const QString& rootPath, int view)
{
    for (const OpticalItem& item : items) {
        auto* r = const_cast<tagNTDIR*>(item.record);
        const bool above = rootPath.startsWith(item.path + QLatin1Char('/'));
        const bool inside = item.path == rootPath || item.path.startsWith(rootPath + QLatin1Char('/'));
        r->bTreeCheck = (above || (inside && r->bDiscFileSystem == view)) ? 2 : 0;
    }
}

// The files saved below a folder: path → bytes.
QMap<QString, QByteArray> SavedFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size() + 1), FileBytes(path));
    }
    return files;
}

class OpticalSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 1;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bFileFilterMode = 0;
        pApp.m_pCurrentDrive = nullptr;
        ASSERT_TRUE(destination.isValid());
    }
    void TearDown() override
    {
        pApp.m_pCDFileSys = nullptr;
        pApp.m_bCDMode = 0;
    }
    QList<OpticalItem> Scan(const QString& image)
    {
        imageHash = FileHash(image);
        EXPECT_NE(harness.Probe(image), nullptr);
        const QList<OpticalItem> items = harness.Scan();
        pApp.m_pCDFileSys = harness.reader.get();
        return items;
    }

    OpticalHarness harness;
    QTemporaryDir destination;
    QByteArray imageHash;
};

} // namespace

// The ISO 9660, Rock Ridge and Joliet views of the -J -R disc, each saved on
// its own: every file as isoinfo -x (7z x for Joliet) extracts it through
// that view.
TEST_F(OpticalSaving, EachIsoViewSavesWhatIsoinfoExtracts)
{
    struct Case
    {
        int view;
        int row;   // the view's place below the track
        QStringList options;
        QString version;
        bool with7z;   // isoinfo -J cannot name non-Latin Joliet files: 7z reads the Joliet view
    };
    const Case cases[] = {
        {1, 0, {}, QStringLiteral(";1"), false},
        {4, 1, {QStringLiteral("-R")}, QString(), false},
        {2, 2, {QStringLiteral("-J")}, QString(), true},
    };
    const QString image = OpticalImage(QStringLiteral("jr.iso"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const QList<OpticalItem> items = Scan(image);
        QStringList roots;
        for (const OpticalItem& item : items)
            if (item.record->qwEntryId >= 201 && item.record->qwEntryId < 500)
                roots << item.path;
        ASSERT_GT(roots.size(), c.row);
        MarkView(items, roots[c.row], c.view);
        QTemporaryDir into;
        SavingRun run;
        const SavingReport report = run.Run(into.path(), false);
        EXPECT_EQ(report.failed, 0u);
        EXPECT_EQ(report.notSupported, 0u);
        EXPECT_EQ(report.skipped, 0u);

        const QString root = into.path() + QStringLiteral("/#Root/") + roots[c.row];
        const QMap<QString, QByteArray> saved = SavedFiles(root);
        int files = 0;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            const QString inside = QLatin1Char('/') + it.key() + c.version;
            const QByteArray extracted =
                c.with7z ? Output(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("-tiso"),
                                                         image, it.key()})
                         : Output(QStringLiteral("isoinfo"),
                                  c.options + QStringList{QStringLiteral("-i"), image, QStringLiteral("-x"), inside});
            EXPECT_TRUE(it.value() == extracted) << inside.toStdString() << " " << it.value().size() << " "
                                                 << extracted.size();
            ++files;
        }
        // Every file isoinfo lists through the view is there.
        int listed = 0;
        for (const QString& path : ListWithIsoinfo(image, c.options + QStringList{QStringLiteral("-l")}).keys())
            listed += path.endsWith(QLatin1Char('/')) ? 0 : 1;
        EXPECT_EQ(files, listed);
        EXPECT_EQ(saved.value(c.view == 1 ? QStringLiteral("BIG.BIN") : QStringLiteral("big.bin")).size(), 300000);
        EXPECT_EQ(FileHash(image), imageHash) << "the disc image was written";
    }
}

// A whole disc saved in one run, its ISO 9660, Joliet and Rock Ridge views
// naming the same extents (the Joliet record of "whole.bin" claiming fewer
// of its bytes): each view holds what osirrox extracts through that view,
// bytes and times, whichever view read an extent first.
TEST_F(OpticalSaving, WholeDiscSavesEachViewAsOsirroxExtractsIt)
{
    const QString image = OpticalImage(QStringLiteral("jolietshort.iso"));
    const QList<OpticalItem> items = Scan(image);
    for (const OpticalItem& item : items)
        const_cast<tagNTDIR*>(item.record)->bTreeCheck = 2;
    QTemporaryDir into;
    SavingRun run;
    const SavingReport report = run.Run(into.path(), true);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.saved, 9u);

    struct View
    {
        QString suffix;
        QStringList reading;
    };
    const View views[] = {
        {QStringLiteral(" (ISO 9660)"), {QStringLiteral("-read_fs"), QStringLiteral("ecma119")}},
        {QStringLiteral(" (Joliet)"), {QStringLiteral("-read_fs"), QStringLiteral("norock")}},
        {QStringLiteral(" (Rock Ridge)"), {}},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.suffix.toStdString());
        QString saved;
        QDirIterator folders(into.path() + QStringLiteral("/#Root"), QDir::Dirs | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (folders.hasNext() && saved.isEmpty()) {
            const QString folder = folders.next();
            if (folder.endsWith(view.suffix))
                saved = folder;
        }
        ASSERT_FALSE(saved.isEmpty());
        QTemporaryDir extracted;
        const QString theirs = extracted.path() + QStringLiteral("/view");
        ASSERT_EQ(QProcess::execute(QStringLiteral("osirrox"),
                                    QStringList{QStringLiteral("-report_about"), QStringLiteral("SORRY")} + view.reading
                                        + QStringList{QStringLiteral("-indev"), image, QStringLiteral("-extract"),
                                                      QStringLiteral("/"), theirs}),
                  0);
        const QMap<QString, QByteArray> ours = SavedFiles(saved);
        const QMap<QString, QByteArray> expected = SavedFiles(theirs);
        EXPECT_EQ(ours.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            EXPECT_TRUE(ours.value(it.key()) == it.value())
                << it.key().toStdString() << " " << ours.value(it.key()).size() << " " << it.value().size();
            EXPECT_EQ(QFileInfo(saved + QLatin1Char('/') + it.key()).lastModified(),
                      QFileInfo(theirs + QLatin1Char('/') + it.key()).lastModified())
                << it.key().toStdString();
        }
    }
    EXPECT_EQ(FileHash(image), imageHash) << "the disc image was written";
}

// An extent with a bad sector is read again, and asked about again, by each
// view that names it: what one view read with zeros in it never passes for
// the whole file in another.
TEST_F(OpticalSaving, BadSectorIsAskedAboutInEveryViewThatNamesIt)
{
    const QString image = OpticalImage(QStringLiteral("jolietshort.iso"));
    const QList<OpticalItem> items = Scan(image);
    long long wholeBin = -1;
    for (const OpticalItem& item : items) {
        const_cast<tagNTDIR*>(item.record)->bTreeCheck = 2;
        if (item.path.endsWith(QStringLiteral("/whole.bin")))
            wholeBin = static_cast<long long>(item.record->qwStartLocation);
    }
    ASSERT_GT(wholeBin, 0);
    harness.reader->SetParameters(1);
    const _CD_DRIVE_RECORD* drive = harness.info->m_pSelectedDrive;
    ASSERT_NE(drive, nullptr);
    // Its first sector, in the read layer's 512-byte units.
    SetUnreadableSectors(QString::fromUtf8(drive->szDevicePath),
                         {wholeBin * 4, wholeBin * 4 + 1, wholeBin * 4 + 2, wholeBin * 4 + 3},
                         UnreadableRead::FailsWhole);
    SavingRun run;
    int asked = 0;
    QObject::connect(&run.thread, &QSavingFilesThread::ErrorInfoMsg, &run.thread,
                     [&asked](int* answer, int*, QString) {
                         *answer = 10;   // Continue
                         ++asked;
                     },
                     Qt::DirectConnection);
    QTemporaryDir into;
    const SavingReport report = run.Run(into.path(), true);
    SetUnreadableSectors(QString(), {});
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(report.withZeros, 3u);
    EXPECT_EQ(report.saved, 6u);
}

// A bad sector's question closed without a button (Escape, the window
// system's close) does not replay the answer given to an earlier one: after
// an Ignore for the first file, the others keep every byte that was read.
TEST_F(OpticalSaving, ReadErrorQuestionClosedWithoutAButtonKeepsWhatWasRead)
{
    const QString image = OpticalImage(QStringLiteral("jr.iso"));
    const QList<OpticalItem> items = Scan(image);
    QStringList roots;
    for (const OpticalItem& item : items)
        if (item.record->qwEntryId >= 201 && item.record->qwEntryId < 500)
            roots << item.path;
    ASSERT_FALSE(roots.isEmpty());
    MarkView(items, roots[0], 1);
    // Every sector past the directories reads with an error. The disc is
    // read as the image file it is, through the read layer that can fail.
    harness.reader->SetParameters(1);
    QVector<long long> bad;
    for (long long sector = 40 * 4; sector < QFileInfo(image).size() / 512; ++sector)
        bad << sector;
    const _CD_DRIVE_RECORD* drive = harness.info->m_pSelectedDrive;
    ASSERT_NE(drive, nullptr);
    SetUnreadableSectors(QString::fromUtf8(drive->szDevicePath), bad, UnreadableRead::FailsWhole);
    SavingRun run;
    QStringList asked;
    QObject::connect(&run.thread, &QSavingFilesThread::ErrorInfoMsg, &run.thread,
                     [&asked](int* answer, int*, QString text) {
                         // The first is answered Ignore; the later ones are closed unanswered.
                         if (asked.isEmpty())
                             *answer = 20;
                         asked << text;
                     },
                     Qt::DirectConnection);
    QTemporaryDir into;
    run.Run(into.path(), false);
    SetUnreadableSectors(QString(), {});
    ASSERT_GE(asked.size(), 2);

    const QString root = into.path() + QStringLiteral("/#Root/") + roots[0];
    const QMap<QString, QByteArray> saved = SavedFiles(root);
    int whole = 0;
    int cut = 0;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        const QByteArray extracted = Output(QStringLiteral("isoinfo"), {QStringLiteral("-i"), image, QStringLiteral("-x"),
                                                                         QLatin1Char('/') + it.key() + QStringLiteral(";1")});
        (it.value().size() == extracted.size() ? whole : cut) += 1;
    }
    // Only the ignored file may be short.
    EXPECT_LE(cut, 1);
    EXPECT_GE(whole, 2);
}

// The HFS+ view of xorriso's hybrid disc saves what icat reads, each file
// with the modification time fls lists.
TEST_F(OpticalSaving, HfsPlusViewSavesWhatIcatReads)
{
    const QString image = OpticalImage(QStringLiteral("hfsplus.iso"));
    const QList<OpticalItem> items = Scan(image);
    QString root;
    for (const OpticalItem& item : items)
        if (item.record->qwEntryId >= 201 && item.record->qwEntryId < 500 && item.record->bDiscFileSystem == 5)
            root = item.path;
    ASSERT_FALSE(root.isEmpty());
    MarkView(items, root, 5);
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.notSupported, 0u);

    const uint32_t partition = harness.reader->Sessions()->session.dwHfsPartitionStart;
    const QMap<QString, long long> modified = ModifiedWithFls(image, partition);
    int compared = 0;
    for (const ListedItem& listed : ListWithFls(image, partition)) {
        if (listed.folder)
            continue;
        const QString path = destination.path() + QStringLiteral("/#Root/") + root + QLatin1Char('/') + listed.path;
        ASSERT_TRUE(QFileInfo(path).isFile()) << listed.path.toStdString();
        EXPECT_TRUE(FileBytes(path) == ReadWithIcat(image, listed.inode, partition)) << listed.path.toStdString();
        ASSERT_TRUE(modified.contains(listed.path)) << listed.path.toStdString();
        EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), modified.value(listed.path))
            << listed.path.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 123);
    EXPECT_EQ(FileHash(image), imageHash);
}

// An audio track of a disc (raw 2352-byte frames of little-endian samples,
// made by ffmpeg) saves as an AIFF file of the track's length whose samples
// ffmpeg decodes to the track's own.
TEST_F(OpticalSaving, AudioTrackSavesAsAiffOfTheTracksLength)
{
    const QTemporaryDir temp;
    const QString raw = temp.path() + QStringLiteral("/tone.raw");
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=440:sample_rate=44100:duration=2"),
                                 QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-f"),
                                 QStringLiteral("s16le"), raw}),
              0);
    QByteArray samples = FileBytes(raw);
    const int sectors = 150;   // two seconds of 75 frames each
    samples.resize(sectors * 2352);
    const QString image = temp.path() + QStringLiteral("/audio.bin");
    {
        QFile bin(image);
        ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
        bin.write(samples);
        QFile toc(image + QStringLiteral(".toc"));
        ASSERT_TRUE(toc.open(QIODevice::WriteOnly));
        toc.write(QStringLiteral("profile 8\nstatus 2\ntrack 1 0 %1 audio\n").arg(sectors).toLatin1());
    }
    _CD_DRIVE_RECORD* drive = harness.Probe(image);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->bVolumeKind, 1);
    harness.Scan();
    pApp.m_pCDFileSys = harness.reader.get();
    // The drive is open for the saver's reads, as the drive page leaves it.
    pApp.m_nCDDescriptor = OpticalDevices::Open(QString::fromUtf8(drive->szDevicePath));
    ASSERT_GT(pApp.m_nCDDescriptor, 0);

    // The track as the audio entry of the results holds it.
    tagNTDIR track{};
    const QString name = QStringLiteral("Track 1");
    QVector<char16_t> text(name.size() + 1, 0);
    std::copy(name.utf16(), name.utf16() + name.size(), text.begin());
    track.pName = text.data();
    track.bAttributes = 0x40;
    track.llFileSize = int64_t(sectors) * 2352;
    track.qwStartLocation = 0;
    QSavingFilesThread thread;
    thread.EnterFolderForTest(DestinationFolder::Open(destination.path()));
    const bool written = thread.SaveFileCD(&track, 0);
    OpticalDevices::Close(pApp.m_nCDDescriptor);
    pApp.m_nCDDescriptor = 0;
    ASSERT_TRUE(written);

    const QString saved = destination.path() + QStringLiteral("/Track 1.aiff");
    ASSERT_TRUE(QFileInfo(saved).isFile());
    EXPECT_EQ(QFileInfo(saved).size(), 2352 + sectors * 2352);
    const QByteArray probe = Output(QStringLiteral("ffprobe"),
                                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                     QStringLiteral("stream=codec_name,channels,sample_rate,duration"),
                                     QStringLiteral("-of"), QStringLiteral("default=nw=1"), saved});
    EXPECT_TRUE(probe.contains("codec_name=pcm_s16be")) << probe.constData();
    EXPECT_TRUE(probe.contains("channels=2")) << probe.constData();
    EXPECT_TRUE(probe.contains("sample_rate=44100")) << probe.constData();
    EXPECT_TRUE(probe.contains("duration=2.000000")) << probe.constData();
    const QByteArray decoded = Output(QStringLiteral("ffmpeg"),
                                      {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), saved,
                                       QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    EXPECT_TRUE(decoded == samples) << decoded.size();
}

// The preview of a disc file is extracted through the same sector reads:
// the bytes 7z extracts of the Joliet view, and of the UDF volume.
TEST_F(OpticalSaving, PreviewExtractsTheFilesBytes)
{
    struct Case
    {
        const char* image;
        int view;
        const char* path;    // below the view's root
        const char* type;    // 7z's archive type
    };
    const Case cases[] = {
        {"jr.iso", 2, "Ελληνικά/αρχείο.txt", "iso"},
        {"jr.iso", 2, "big.bin", "iso"},
        {"udftree.iso", 3, "docs/deep/a/b/c/d/bottom.bin", "udf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString image = OpticalImage(QString::fromLatin1(c.image));
        OpticalHarness disc;   // a drive of its own for each image
        ASSERT_NE(disc.Probe(image), nullptr);
        const QList<OpticalItem> items = disc.Scan();
        pApp.m_pCDFileSys = disc.reader.get();
        const OpticalItem* file = nullptr;
        for (const OpticalItem& item : items)
            if (item.record->bDiscFileSystem == c.view && item.path.endsWith(QLatin1Char('/') + QString::fromUtf8(c.path)))
                file = &item;
        ASSERT_NE(file, nullptr);
        const QString written = pApp.m_pScanResults->SaveFilePreview(static_cast<unsigned long>(file->record->qwEntryId),
                                                                     0x20, file->record->bFileSystem);
        ASSERT_FALSE(written.isEmpty());
        const QByteArray extracted = Output(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-so"),
                                                                  QStringLiteral("-t") + QLatin1String(c.type), image,
                                                                  QString::fromUtf8(c.path)});
        ASSERT_FALSE(extracted.isEmpty());
        EXPECT_TRUE(FileBytes(written) == extracted);
        QFile::remove(written);
        pApp.m_pCDFileSys = nullptr;
    }
}
