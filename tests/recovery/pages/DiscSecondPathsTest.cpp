// Disc images met a second time, as a person meets them on the drive page:
// two discs of one size with the same names over other bytes (an ISO 9660
// disc with Joliet and Rock Ridge, a UDF volume, an audio disc of one track),
// the other listed first. The other disc scanned and saved, Back, then the
// source scanned and saved; and a save of the source stopped in the middle of
// a file, then Recover again for what kept its mark. Every saved file is
// compared with what osirrox (each ISO view) or udfclient extracts from the
// disc it belongs to, a track by the samples ffmpeg decodes: the other disc's
// bytes never land in a save, and a cut file never passes for a whole one.
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/filesystems/optical/OpticalHarness.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/WaitFor.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace {

struct DiscPath
{
    std::string name;
    enum Path
    {
        // Scan the other disc, save it, Back, scan the source, save it.
        SecondDisc,
        // A save stopped in the middle of the large file ("Abort
        // Immediately"), then Recover again for what is still marked.
        SaveAgainAfterAStop,
    } path = SecondDisc;
    bool udf = false;
    // The file the stop lands in, and its 2048-byte pieces: the large file
    // is written as it is read, a small one is held for the writers.
    const char* cut = "large.bin";
    int pieces = 6144;
    // "Save File & Abort" in place of "Abort Immediately".
    bool finishFile = false;
    // Audio discs of one track (raw frames and a cue sheet) in place of data discs.
    bool audio = false;
    // The other disc, when it is not the source's twin.
    const char* other = nullptr;
};

void PrintTo(const DiscPath& row, std::ostream* os)
{
    *os << row.name;
}

QString TwinImage(bool udf, char twin)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/disc-twins/") + (udf ? QStringLiteral("udf-twin-") : QStringLiteral("twin-"))
           + QLatin1Char(twin) + QStringLiteral(".iso");
}

// One view of a disc: the suffix of its folder in a save, and what its
// outside reader extracts of it (path below the view → bytes).
struct View
{
    QString suffix;
    QMap<QString, QByteArray> files;
};

// What ffmpeg decodes of a sound file: 16-bit little-endian samples.
QByteArray Samples(const QString& file)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                            QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput();
}

QList<View> ViewsOf(const QString& image, bool udf, bool audio, const QString& scratch)
{
    // The track of an audio disc, saved in its session's folder as an AIFF
    // file: compared by its samples.
    if (audio)
        return {{QStringLiteral("Session 1"), {{QStringLiteral("Track 1.aiff"), FileBytes(image)}}}};
    if (udf)
        return {{QStringLiteral(" (UDF)"), FilesBelow(image + QStringLiteral(".files"))}};
    struct Reading
    {
        QString suffix;
        QStringList options;
    };
    const Reading readings[] = {
        {QStringLiteral(" (ISO 9660)"), {QStringLiteral("-read_fs"), QStringLiteral("ecma119")}},
        {QStringLiteral(" (Joliet)"), {QStringLiteral("-read_fs"), QStringLiteral("norock")}},
        {QStringLiteral(" (Rock Ridge)"), {}},
    };
    QList<View> views;
    for (const Reading& reading : readings) {
        const QString into = scratch + QStringLiteral("/view") + QString::number(views.size());
        const int status = QProcess::execute(
            QStringLiteral("osirrox"),
            QStringList{QStringLiteral("-report_about"), QStringLiteral("SORRY")} + reading.options
                + QStringList{QStringLiteral("-indev"), image, QStringLiteral("-extract"), QStringLiteral("/"), into});
        EXPECT_EQ(status, 0) << reading.suffix.toStdString();
        views.push_back({reading.suffix, FilesBelow(into)});
        EXPECT_FALSE(views.back().files.isEmpty()) << reading.suffix.toStdString();
    }
    return views;
}

// A save against the views of the disc it came from.
struct DiscTally
{
    int expected = 0;       // the files of every view
    int equal = 0;          // saved with the reader's bytes
    QStringList unequal;    // saved with other bytes
    QStringList strays;     // saved where no view has a file
    int files = 0;          // written below the destination
    int claimed = -1;       // what the end notice says was saved
};

DiscTally CompareWithViews(const QString& folder, const QList<View>& views, const QStringList& messages)
{
    DiscTally tally;
    const QMap<QString, QByteArray> saved = FilesBelow(folder);
    tally.files = static_cast<int>(saved.size());
    QSet<QString> known;
    for (const View& view : views) {
        tally.expected += static_cast<int>(view.files.size());
        // The view's folder, wherever the session and track put it.
        QString prefix;
        for (const QString& path : saved.keys()) {
            const int at = path.indexOf(view.suffix + QLatin1Char('/'));
            if (at >= 0) {
                prefix = path.left(at + view.suffix.size() + 1);
                break;
            }
        }
        if (prefix.isEmpty())
            continue;
        for (auto it = view.files.cbegin(); it != view.files.cend(); ++it) {
            const QString path = prefix + it.key();
            known.insert(path);
            if (!saved.contains(path))
                continue;
            const bool sound = path.endsWith(QLatin1String(".aiff"));
            if ((sound ? Samples(folder + QLatin1Char('/') + path) : saved.value(path)) == it.value())
                ++tally.equal;
            else
                tally.unequal << path;
        }
    }
    for (const QString& path : saved.keys())
        if (!known.contains(path))
            tally.strays << path;
    tally.claimed = SavedCountIn(messages);
    return tally;
}

class DiscSecondPaths : public ::testing::TestWithParam<DiscPath>
{
protected:
    void SetUp() override
    {
        StartDataEditionIn(m_state.Folder());
    }
    void TearDown() override
    {
        for (const QString& image : {m_source, m_other})
            if (!image.isEmpty())
                EXPECT_EQ(FileHash(image), m_hashes.value(image)) << "the disc image was written";
        PutAwayPages();
    }

    // The two discs of one size in the image folder: the other first in the
    // list, the source after it.
    void ServeDiscs(const DiscPath& row)
    {
        const QString disks = m_state.Folder() + QStringLiteral("/disks");
        QDir().mkpath(disks);
        const QString extension = row.audio ? QStringLiteral(".bin") : QStringLiteral(".iso");
        m_source = disks + QStringLiteral("/b-source") + extension;
        m_other = disks + QStringLiteral("/a-other") + extension;
        const QString source = row.audio ? QStringLiteral(SUITE_FIXTURE_DIR "/disc-twins/audio-twin-b.bin")
                                         : TwinImage(row.udf, 'b');
        const QString other = row.other   ? QStringLiteral(SUITE_FIXTURE_DIR "/disc-twins/") + QLatin1String(row.other)
                              : row.audio ? QStringLiteral(SUITE_FIXTURE_DIR "/disc-twins/audio-twin-a.bin")
                                          : TwinImage(row.udf, 'a');
        ASSERT_EQ(QFileInfo(source).size(), QFileInfo(other).size());
        ASSERT_TRUE(QFile::link(source, m_source));
        ASSERT_TRUE(QFile::link(other, m_other));
        for (const QString& image : {m_source, m_other}) {
            if (!row.audio)
                break;
            QFile cue(image.left(image.size() - 4) + QStringLiteral(".cue"));
            ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
            cue.write("FILE \"" + QFileInfo(image).fileName().toUtf8()
                      + "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        }
        m_hashes.insert(m_source, FileHash(m_source));
        m_hashes.insert(m_other, FileHash(m_other));
        DiskFacts::SetImageFolder(disks);
        BuildDriveList();
        m_sourceViews = ViewsOf(source, row.udf, row.audio, m_scratch.path() + QStringLiteral("/source"));
        m_otherViews = ViewsOf(other, row.udf, row.audio, m_scratch.path() + QStringLiteral("/other"));
    }

    // The drive page's tile of the disc served from `image`.
    static CustomDriveWidget* DiscTile(DriveListWindow* page, const QString& image)
    {
        const CCDInfo* info = pApp.m_pCDInfo;
        const QString wanted = QFileInfo(image).absoluteFilePath();
        for (const _CD_DRIVE_RECORD* drive = info ? info->m_pDriveHead : nullptr; drive; drive = drive->pNext) {
            const QString served = DeviceNames::Resolve(QString::fromUtf8(drive->szDevicePath));
            if (QFileInfo(served).absoluteFilePath() != wanted)
                continue;
            const QString id = DriveListWindow::OpticalTileId(drive->bDriveId);
            for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles))
                if (tile->GetCustomDriveID() == id)
                    return tile;
        }
        return nullptr;
    }

    // The disc of `image` picked and scanned to its end, its notice closed.
    static ScanResults* Scan(DriveListWindow* page, const QString& image)
    {
        CustomDriveWidget* tile = DiscTile(page, image);
        if (!tile)
            return nullptr;
        tile->m_pDriveButton->click();
        page->m_pScanButton->click();
        if (page->isVisible() || !WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000))
            return nullptr;
        CompletionDialog()->close();
        ScanResults* results = pApp.m_pResultsWindow;
        return results && ResultsSettled(results) ? results : nullptr;
    }

    // Back to the drive page, Yes to losing the disc's results.
    static bool Back(ScanResults* results, QWidget* page)
    {
        ClickBack(results, true);
        return WaitFor([page] { return page->isVisible() && !pApp.m_bThreadBusy; }, 30000);
    }

    void ExpectWhole(const char* what, const DiscTally& tally, const Person& person)
    {
        std::printf("[ figure ] %s %s: %d of %d files equal to the reader (%d written, %d stray, %d claimed)\n",
                    GetParam().name.c_str(), what, tally.equal, tally.expected, tally.files,
                    static_cast<int>(tally.strays.size()), tally.claimed);
        EXPECT_GT(tally.expected, 0) << what;
        EXPECT_EQ(tally.equal, tally.expected) << what << ": " << Joined(tally.unequal) << " / "
                                               << Joined(person.messages);
        EXPECT_EQ(tally.strays, QStringList()) << what;
        EXPECT_EQ(person.clashes, 0) << what;
        EXPECT_EQ(tally.claimed, tally.files) << what << ": " << Joined(person.messages);
    }

    // Recover, stopped three pieces into the case's file in the second view
    // (the only view of a UDF disc) and aborted at once; then Recover again
    // into another folder.
    void SaveAgainAfterAStop(ScanResults* results)
    {
        const QString cutName = QLatin1String(GetParam().cut);
        const int heldAt = (m_sourceViews.size() > 1 ? GetParam().pieces : 0) + 3;
        const QString first = m_state.Folder() + QStringLiteral("/stopped-save");
        Person stopping;
        const bool finishFile = GetParam().finishFile;
        const QDateTime begun = QDateTime::currentDateTime().addSecs(-1);
        ASSERT_TRUE(RecoverStopped(
            results, first, stopping,
            [cutName](const QString& current) { return current.compare(cutName, Qt::CaseInsensitive) == 0; }, heldAt,
            false,
            [finishFile](QAbortSaving* abort) {
                QTest::mouseClick(finishFile ? abort->saveAbortBtn : abort->AbortNowBtn, Qt::LeftButton);
            }))
            << "the stopped save did not end";
        ASSERT_TRUE(stopping.stopAnswered);

        const DiscTally before = CompareWithViews(first, m_sourceViews, stopping.messages);
        if (finishFile) {
            // The file in hand is written whole and counted; nothing after it is begun.
            EXPECT_EQ(before.unequal, QStringList()) << Joined(stopping.messages);
            EXPECT_EQ(before.strays, QStringList());
            EXPECT_EQ(before.claimed, before.equal) << Joined(stopping.messages);
            EXPECT_EQ(before.files, before.equal);
            EXPECT_LT(before.equal, before.expected);
            EXPECT_TRUE(stopping.messages.join(QLatin1Char('\n')).trimmed().startsWith(QStringLiteral("Saving stopped.")))
                << Joined(stopping.messages);
            ASSERT_TRUE(ResultsSettled(results));
            SaveAgain(results, before);
            return;
        }
        // Only the cut file differs: it holds the start of the file, and the
        // notice names it as not saved completely.
        ASSERT_EQ(before.unequal.size(), 1) << Joined(before.unequal) << " / " << Joined(stopping.messages);
        const QString cut = before.unequal.first();
        EXPECT_TRUE(cut.endsWith(QLatin1Char('/') + cutName, Qt::CaseInsensitive)) << cut.toStdString();
        QByteArray whole;
        for (const View& view : m_sourceViews)
            for (auto it = view.files.cbegin(); it != view.files.cend(); ++it)
                if (it.key().section(QLatin1Char('/'), -1).compare(cutName, Qt::CaseInsensitive) == 0)
                    whole = it.value();
        const QByteArray part = FileBytes(first + QLatin1Char('/') + cut);
        EXPECT_LT(part.size(), whole.size());
        EXPECT_TRUE(whole.startsWith(part)) << "the part written is not the start of the file";
        // Dated when it was written: with the disc's time it would pass for
        // the whole file, as the files saved whole beside it do.
        EXPECT_GE(QFileInfo(first + QLatin1Char('/') + cut).lastModified(), begun);
        for (const QString& path : FilesBelow(first).keys())
            if (path != cut)
                EXPECT_LT(QFileInfo(first + QLatin1Char('/') + path).lastModified(), begun) << path.toStdString();
        EXPECT_EQ(before.strays, QStringList());
        EXPECT_EQ(before.claimed, before.equal) << "a cut file counted as saved: " << Joined(stopping.messages);
        EXPECT_TRUE(stopping.messages.join(QLatin1Char('\n')).contains(QStringLiteral("\n  ") + cut))
            << Joined(stopping.messages);
        ASSERT_TRUE(ResultsSettled(results));

        const DiscTally after = SaveAgain(results, before);
        std::printf("[ figure ] %s: stopped save %d files equal (%d claimed) and 1 cut; save again %d of %d written "
                    "equal (%d claimed); together %d of %d files whole\n",
                    GetParam().name.c_str(), before.equal, before.claimed, after.equal, after.files, after.claimed,
                    before.equal + after.equal, before.expected);
        EXPECT_TRUE(QFileInfo::exists(SavedAgainFolder() + QLatin1Char('/') + cut)) << "the cut file was not saved again";
    }

    QString SavedAgainFolder() const
    {
        return m_state.Folder() + QStringLiteral("/save-again");
    }

    // Recover again, after a stopped save, for what kept its mark: every file
    // equal to the reader's, and with the stopped save's, all of them.
    DiscTally SaveAgain(ScanResults* results, const DiscTally& before)
    {
        Person person;
        RecoverInto(results, SavedAgainFolder(), person);
        const DiscTally after = CompareWithViews(SavedAgainFolder(), m_sourceViews, person.messages);
        EXPECT_EQ(after.unequal, QStringList());
        EXPECT_EQ(after.strays, QStringList());
        EXPECT_EQ(after.claimed, after.files) << Joined(person.messages);
        EXPECT_EQ(before.equal + after.equal, before.expected) << Joined(person.messages);
        return after;
    }

    WidgetTestState m_state;
    QTemporaryDir m_scratch;
    QString m_source;
    QString m_other;
    QList<View> m_sourceViews;
    QList<View> m_otherViews;
    QMap<QString, QByteArray> m_hashes;
};

} // namespace

TEST_P(DiscSecondPaths, SavesOnlyTheSourceDiscsBytesBesideADiscOfItsSize)
{
    const DiscPath& row = GetParam();
    ServeDiscs(row);
    if (HasFatalFailure())
        return;
    auto* page = new DriveListWindow;
    pApp.m_pDriveListWindow = page;
    page->show();

    if (row.path == DiscPath::SecondDisc) {
        ScanResults* first = Scan(page, m_other);
        ASSERT_NE(first, nullptr);
        Person firstPerson;
        RecoverInto(first, m_state.Folder() + QStringLiteral("/first"), firstPerson);
        ExpectWhole("first disc", CompareWithViews(m_state.Folder() + QStringLiteral("/first"), m_otherViews, firstPerson.messages),
                    firstPerson);
        ASSERT_TRUE(Back(first, page));
    }

    ScanResults* results = Scan(page, m_source);
    ASSERT_NE(results, nullptr);
    if (row.path == DiscPath::SaveAgainAfterAStop) {
        SaveAgainAfterAStop(results);
    } else {
        Person person;
        RecoverInto(results, m_state.Folder() + QStringLiteral("/second"), person);
        ExpectWhole("second disc", CompareWithViews(m_state.Folder() + QStringLiteral("/second"), m_sourceViews, person.messages),
                    person);
    }
    ASSERT_TRUE(Back(results, page));
    page->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DiscSecondPaths,
    ::testing::Values(DiscPath{"SecondDiscIso", DiscPath::SecondDisc, false},
                      DiscPath{"SecondDiscUdf", DiscPath::SecondDisc, true},
                      DiscPath{"SecondDiscAudio", DiscPath::SecondDisc, false, "", 0, false, true},
                      DiscPath{"SecondDiscLaidOutOtherwiseIso", DiscPath::SecondDisc, false, "", 0, false, false,
                               "shifted.iso"},
                      DiscPath{"SaveAgainAfterAStopIso", DiscPath::SaveAgainAfterAStop, false},
                      DiscPath{"SaveAgainAfterAStopUdf", DiscPath::SaveAgainAfterAStop, true},
                      DiscPath{"SaveAgainAfterAStopInASmallFileIso", DiscPath::SaveAgainAfterAStop, false, "deep.bin", 35},
                      DiscPath{"SaveAgainAfterAStopInASmallFileUdf", DiscPath::SaveAgainAfterAStop, true, "deep.bin", 35},
                      DiscPath{"SaveFileAndAbortIso", DiscPath::SaveAgainAfterAStop, false, "large.bin", 6144, true},
                      DiscPath{"SaveFileAndAbortInASmallFileUdf", DiscPath::SaveAgainAfterAStop, true, "deep.bin", 35,
                               true}),
    [](const ::testing::TestParamInfo<DiscPath>& info) { return info.param.name; });
