// The real window and the real engine under an X server: a person adds three
// damaged videos, repairs them, repairs the one without a header again with a
// healthy sample, and saves all three into a chosen folder.
#include "../engine/VideoFixture.h"
#include "WorkflowHarness.h"

#include "platform/desktop/ElidedTextTips.h"
#include "platform/desktop/WhenExposed.h"
#include "common/dialogs/StopDlg.h"
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/AdvanceRepairDialogs.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/SaveDlgClass.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {
// Keeps a picture of a widget when VIDEO_SHOTS_DIR names a folder.
void shot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VIDEO_SHOTS_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + "/" + name + ".png");
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Shows a dialog that the workflow runs modally, then lets `answer` act on it.
void answer(ModalScript& modals, const char* name, std::function<void(QDialog*)> act)
{
    modals.Then([name, act](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), name);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return OnScreen(dialog); }));
        shot(dialog, name);
        act(dialog);
    });
}

// Frames or packets ("frames", "packets") of a stream ("v:0", "a:0") as
// ffprobe reads them; the first line is the stream's (a transport stream's
// programs list it again).
int streamCount(const QString& path, const char* stream, const char* what = "frames")
{
    return runTool("ffprobe", {"-v", "error", QString("-count_") + what, "-select_streams", stream, "-show_entries",
                               QString("stream=nb_read_") + what, "-of", "csv=p=0", path})
        .section('\n', 0, 0)
        .trimmed()
        .toInt();
}

int frameCount(const QString& path)
{
    return streamCount(path, "v:0");
}

// The repair list as a person reads it: size, dates and status whole in
// their columns, the path with room for its end, cut in the middle and whole
// on hover.
void expectRepairListReadable(QTreeWidget* list)
{
    ASSERT_GT(list->topLevelItemCount(), 0);
    // Every column in view, the Action links included.
    int shown = 0;
    for (int column = 0; column < list->columnCount(); ++column)
        shown += list->isColumnHidden(column) ? 0 : list->columnWidth(column);
    EXPECT_LE(shown, list->viewport()->width());
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column : {int(ColSize), int(ColModified), int(ColCreated), int(ColStatus)}) {
            const QFont font = item->data(column, Qt::FontRole).isValid() ? item->font(column) : list->font();
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(item->text(column)) + margin, list->columnWidth(column))
                << item->text(column).toStdString();
        }
        const QString path = item->text(ColPath);
        const QModelIndex cell = list->model()->index(row, ColPath);
        EXPECT_GE(list->columnWidth(ColPath),
                  qMin(list->columnWidth(ColFileName), QFontMetrics(list->font()).horizontalAdvance(path) + margin));
        if (!ElidedTextTips::IsElided(list, cell))
            continue;
        list->scrollTo(cell);
        const QRect rect = list->visualRect(cell);
        QHelpEvent help(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list->viewport(), &help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), path);
        QToolTip::hideText();
    }
}

// The window set up and on screen, as the program opens it.
bool shown(VideoRepairWindow& window)
{
    window.OnInit();
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// The row of a clip cut short whose own header survived: it names what came
// back of the frames the header lists.
QString cutClipStatus(const QString& original, int percent)
{
    const quint64 kept = quint64(QFileInfo(original).size()) * quint64(percent) / 100;
    return QString("%1 of %2 frames recovered")
        .arg(wholeVideoPackets(original, kept).size())
        .arg(videoPackets(original).size());
}

void writeTo(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every run ends with its summary.
bool waitForSummaries(const ModalScript& modals, int count)
{
    return QTest::qWaitFor([&] { return modals.shown.count("repairFinishDialog") == count; }, 120000);
}

// The videos added through Add File and repaired, the summary closed.
bool addedAndRepaired(VideoRepairWindow& window, ModalScript& modals, const QStringList& videos)
{
    WorkflowSeams::askFiles = [videos](QWidget*, const QString&, const QString&) { return videos; };
    click(window.m_pAddImageBtn);
    if (window.m_AddFileTree->topLevelItemCount() != videos.size())
        return false;
    answer(modals, "repairFinishDialog", [](QDialog* summary) { click(summary->findChild<QPushButton*>("OkBtn")); });
    click(window.ui.RepairBtn);
    return waitForSummaries(modals, 1);
}

// Advance Repair of a row with a sample, the summary closed: the run's
// summary is the `runs`-th of the window.
bool advanceRepaired(VideoRepairWindow& window, ModalScript& modals, int row, const QString& sample, int runs)
{
    WorkflowSeams::askFile = [sample](QWidget*, const QString&, const QString&, const QString&) { return sample; };
    answer(modals, "AdvancedRepair", [](QDialog* intro) { click(intro->findChild<QPushButton*>("NextBtn")); });
    answer(modals, "ReferenceFileDlg", [](QDialog*) {
        click(refDlg->RefBrowse_Btn);
        click(refDlg->RefRepairBtn);
    });
    answer(modals, "repairFinishDialog", [](QDialog* summary) { click(summary->findChild<QPushButton*>("OkBtn")); });
    QTest::mousePress(window.m_RowButtonList[row].button, Qt::LeftButton);
    return waitForSummaries(modals, runs);
}
} // namespace

TEST(WindowEndToEnd, RepairAdvanceRepairAndSave)
{
    const QString fixtures = videoFixtureDir();
    QTemporaryDir dir;
    const QString d = dir.path();
    const QStringList damaged{damagedCopy(fixtures + "/aud_aac.mp4", d + "/card1", Damage::ZeroMdatHeader),
                              damagedCopy(fixtures + "/aud_aac.m4v", d + "/card2", Damage::ZeroMdatHeader),
                              damagedCopy(fixtures + "/aud_aac.mov", d + "/card3", Damage::ZeroMoov)};
    const QString reference = fixtures + "/ref_aud_aac.mov";
    const QString dest = d + "/saved";
    QDir().mkpath(dest);

    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));

    WorkflowSeams::askFiles = [damaged](QWidget*, const QString&, const QString&) { return damaged; };
    click(window.m_pAddImageBtn);
    ASSERT_EQ(window.m_AddFileTree->topLevelItemCount(), 3);
    shot(&window, "add-page");

    answer(modals, "repairFinishDialog", [](QDialog* summary) { click(summary->findChild<QPushButton*>("OkBtn")); });
    click(window.ui.RepairBtn);
    ASSERT_TRUE(waitForSummaries(modals, 1));
    QStringList statuses;
    for (int i = 0; i < 3; ++i)
        statuses << window.m_RepairTree->topLevelItem(i)->text(ColStatus);
    EXPECT_EQ(statuses, QStringList({"Completed", "Completed", "Awaiting Action"}));
    EXPECT_EQ(window.m_RowButtonList[0].button->text(), "Preview");
    EXPECT_EQ(window.m_RowButtonList[2].button->text(), "Advance Repair");
    shot(&window, "repair-page-finished");
    expectRepairListReadable(window.m_RepairTree);

    // Advance repair of the video whose header is gone.
    WorkflowSeams::askFile = [reference](QWidget*, const QString&, const QString&, const QString&) {
        return reference;
    };
    answer(modals, "AdvancedRepair", [](QDialog* intro) { click(intro->findChild<QPushButton*>("NextBtn")); });
    answer(modals, "ReferenceFileDlg", [](QDialog*) {
        click(refDlg->RefBrowse_Btn);
        click(refDlg->RefRepairBtn);
    });
    answer(modals, "repairFinishDialog", [](QDialog* summary) { click(summary->findChild<QPushButton*>("OkBtn")); });
    QTest::mousePress(window.m_RowButtonList[2].button, Qt::LeftButton);
    ASSERT_TRUE(waitForSummaries(modals, 2));
    // The sample is another recording: its tables do not fit this clip, but
    // the sound between the pictures is found without them, and this clip's
    // media data is whole.
    EXPECT_EQ(window.m_RepairTree->topLevelItem(2)->text(ColStatus), "Completed");

    // Save all three into the chosen folder.
    click(window.ui.Select_All);
    ASSERT_TRUE(window.ui.saveBtn->isEnabled());
    WorkflowSeams::askFolder = [dest](QWidget*, const QString&, const QString&) { return dest; };
    answer(modals, "SaveDlg", [](QDialog* dialog) {
        auto* save = static_cast<SaveDlgClass*>(dialog);
        click(save->customLoc);
        click(save->LocBrowse_Btn);
        shot(save, "save-dialog");
        click(save->Save);
    });
    answer(modals, "RefDialog", [](QDialog* notice) { click(notice->findChild<QPushButton*>("OkBtn")); });
    click(window.ui.saveBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modals.shown.contains("RefDialog"); }, 60000));
    EXPECT_EQ(modals.texts.last(), "Repaired files saved successfully.");

    const int originalFrames = frameCount(fixtures + "/aud_aac.mp4");
    ASSERT_GT(originalFrames, 0);
    for (const QString& source : damaged) {
        const QString saved = dest + "/" + QFileInfo(source).fileName();
        SCOPED_TRACE(saved.toStdString());
        ASSERT_TRUE(QFileInfo::exists(saved));
        QString errors;
        runTool("ffmpeg", {"-v", "error", "-i", saved, "-f", "null", "-"}, &errors);
        EXPECT_EQ(errors.trimmed().toStdString(), "");
        EXPECT_EQ(frameCount(saved), originalFrames);
    }
    bDefaultLoc = true; // nothing to clean up when the window goes
}

TEST(WindowEndToEnd, CutClipsComeBackFrameForFrame)
{
    // Clips made with the encoders' defaults and cut short: one lost its
    // movie box at the end, two kept their box at the start, one of them
    // with one-channel sound between its pictures.
    struct Clip {
        QString original;
        QString damaged;
        QList<QPair<quint64, quint64>> whole; // video packets left whole
    };
    const QString fixtures = videoFixtureDir();
    QTemporaryDir dir;
    const QString d = dir.path();
    QList<Clip> clips;
    for (const auto& cut : {qMakePair(QString("x264.mp4"), 70), qMakePair(QString("x265_faststart.mp4"), 50),
                            qMakePair(QString("mono_aac_faststart.mp4"), 60)}) {
        Clip clip;
        clip.original = fixtures + "/" + cut.first;
        const quint64 kept = quint64(QFileInfo(clip.original).size()) * quint64(cut.second) / 100;
        clip.damaged = editedCopy(clip.original, d + "/card-" + cut.first, [kept](QByteArray& data) {
            data.truncate(int(kept));
        });
        clip.whole = wholeVideoPackets(clip.original, kept);
        clips.append(clip);
    }

    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    const QStringList damaged{clips[0].damaged, clips[1].damaged, clips[2].damaged};
    WorkflowSeams::askFiles = [damaged](QWidget*, const QString&, const QString&) { return damaged; };
    click(window.m_pAddImageBtn);

    answer(modals, "repairFinishDialog", [](QDialog* summary) { click(summary->findChild<QPushButton*>("OkBtn")); });
    click(window.ui.RepairBtn);
    ASSERT_TRUE(waitForSummaries(modals, 1));
    EXPECT_EQ(window.m_RepairTree->topLevelItem(0)->text(ColStatus), "Awaiting Action");
    EXPECT_EQ(window.m_RepairTree->topLevelItem(1)->text(ColStatus), cutClipStatus(clips[1].original, 50));
    EXPECT_TRUE(window.m_RepairTree->topLevelItem(2)->text(ColStatus).startsWith(
        cutClipStatus(clips[2].original, 60) + ", "));

    // With a sample made the same way the clip without its box comes back.
    ASSERT_TRUE(advanceRepaired(window, modals, 0, fixtures + "/ref_x264.mp4", 2));
    EXPECT_EQ(window.m_RepairTree->topLevelItem(0)->text(ColStatus), "Completed");

    // Until the user saves, nothing lies beside the sources.
    for (const Clip& clip : clips) {
        const QFileInfo source(clip.damaged);
        EXPECT_EQ(source.dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{source.fileName()});
    }

    // Saved at the source location: into "Repaired" beside each source.
    click(window.ui.Select_All);
    answer(modals, "SaveDlg", [](QDialog* dialog) { click(static_cast<SaveDlgClass*>(dialog)->Save); });
    answer(modals, "RefDialog", [](QDialog* notice) { click(notice->findChild<QPushButton*>("OkBtn")); });
    click(window.ui.saveBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modals.shown.contains("RefDialog"); }, 60000));
    EXPECT_TRUE(modals.texts.last().startsWith("Repaired files saved; 2 came back only in part: "))
        << modals.texts.last().toStdString();

    for (const Clip& clip : clips) {
        const QFileInfo source(clip.damaged);
        const QString saved = source.absolutePath() + "/Repaired/" + source.fileName();
        SCOPED_TRACE(saved.toStdString());
        ASSERT_TRUE(QFileInfo::exists(saved));
        const DecodedVideo got = decodeVideo(saved);
        EXPECT_EQ(got.errors.toStdString(), "");
        EXPECT_EQ(got.frameHashes.size(), clip.whole.size());
        EXPECT_TRUE(got.frameHashes == decodeFirstPackets(clip.original, clip.whole.size(), d).frameHashes);
    }
    bDefaultLoc = true;
}

// Clips with sound as phones write them: a whole one, and two cut short and
// repaired with a sample, one with the whole clip itself, one with another
// recording made the same way whose tables do not fit it. All three come
// back with their sound, and every notice says how much came back.
TEST(WindowEndToEnd, ClipsWithSoundComeBackWithTheirSound)
{
    const SoundClip& aac44 = soundClips()[0];
    const SoundClip& aac48 = soundClips()[1];
    const QString whole44 = soundClip(aac44);
    const QString whole48 = soundClip(aac48);
    QTemporaryDir dir;
    const QString d = dir.path();
    auto cut = [&](const QString& original, const QString& folder) {
        const quint64 kept = quint64(QFileInfo(original).size()) * 60 / 100;
        return editedCopy(original, d + "/" + folder, [kept](QByteArray& data) { data.truncate(int(kept)); });
    };
    // Under a name of its own: all three are saved into one folder.
    QDir().mkpath(d + "/card1");
    const QString intact = d + "/card1/whole.mp4";
    ASSERT_TRUE(QFile::copy(whole44, intact));
    const QStringList damaged{intact, cut(whole44, "card2"), cut(whole48, "card3")};
    const QString dest = d + "/saved";
    QDir().mkpath(dest);
    const auto frames = [](const QString& path, const char* stream) { return streamCount(path, stream); };

    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    WorkflowSeams::askFiles = [damaged](QWidget*, const QString&, const QString&) { return damaged; };
    click(window.m_pAddImageBtn);
    ASSERT_EQ(window.m_AddFileTree->topLevelItemCount(), 3);

    QStringList summaries;
    auto summary = [&] {
        answer(modals, "repairFinishDialog", [&](QDialog* dialog) {
            summaries << dialog->findChild<QLabel*>("repairedLabl")->text().trimmed();
            click(dialog->findChild<QPushButton*>("OkBtn"));
        });
    };
    summary();
    click(window.ui.RepairBtn);
    ASSERT_TRUE(waitForSummaries(modals, 1));
    auto status = [&](int row) { return window.m_RepairTree->topLevelItem(row)->text(ColStatus); };
    EXPECT_EQ(status(0), "Completed");
    EXPECT_EQ(status(1), "Awaiting Action");
    EXPECT_EQ(status(2), "Awaiting Action");

    auto advanceRepair = [&](int row, const QString& sample) {
        WorkflowSeams::askFile = [sample](QWidget*, const QString&, const QString&, const QString&) {
            return sample;
        };
        answer(modals, "AdvancedRepair", [](QDialog* intro) { click(intro->findChild<QPushButton*>("NextBtn")); });
        answer(modals, "ReferenceFileDlg", [](QDialog*) {
            click(refDlg->RefBrowse_Btn);
            click(refDlg->RefRepairBtn);
        });
        summary();
        const int before = int(modals.shown.count("repairFinishDialog"));
        QTest::mousePress(window.m_RowButtonList[row].button, Qt::LeftButton);
        return waitForSummaries(modals, before + 1);
    };
    // The clip's own tables, in the sample, list the frames the cut took away.
    ASSERT_TRUE(advanceRepair(1, whole44));
    const int allFrames = frames(whole44, "v:0");
    EXPECT_TRUE(QRegularExpression(QString("^\\d+ of %1 frames recovered, \\d+\\.\\d s of sound$").arg(allFrames))
                    .match(status(1)).hasMatch())
        << status(1).toStdString();
    ASSERT_TRUE(advanceRepair(2, soundClip(aac48, true)));
    const QString partial = status(2);
    EXPECT_TRUE(QRegularExpression("^\\d+ frame\\(s\\) recovered, [1-9]\\d*\\.\\d s of sound$").match(partial).hasMatch())
        << partial.toStdString();
    EXPECT_EQ(summaries.last(), "Repair process completed: 2 file(s) came back only in part, as the list shows.");

    click(window.ui.Select_All);
    WorkflowSeams::askFolder = [dest](QWidget*, const QString&, const QString&) { return dest; };
    answer(modals, "SaveDlg", [](QDialog* dialog) {
        auto* save = static_cast<SaveDlgClass*>(dialog);
        click(save->customLoc);
        click(save->LocBrowse_Btn);
        click(save->Save);
    });
    answer(modals, "RefDialog", [](QDialog* notice) { click(notice->findChild<QPushButton*>("OkBtn")); });
    click(window.ui.saveBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modals.shown.contains("RefDialog"); }, 60000));
    EXPECT_EQ(modals.texts.last().toStdString(),
              QString("Repaired files saved; 2 came back only in part: %1 (%2); %3 (%4).")
                  .arg(QFileInfo(damaged[1]).fileName(), status(1), QFileInfo(damaged[2]).fileName(), partial)
                  .toStdString());

    // What was saved, as ffmpeg reads it.
    for (int i : {0, 1, 2}) {
        const QString saved = dest + "/" + QFileInfo(damaged[i]).fileName();
        SCOPED_TRACE(saved.toStdString());
        ASSERT_TRUE(QFileInfo::exists(saved));
        QString errors;
        runTool("ffmpeg", {"-v", "error", "-nostdin", "-i", saved, "-f", "null", "-"}, &errors);
        EXPECT_EQ(errors.trimmed().toStdString(), "");
        const int video = frames(saved, "v:0");
        const int sound = frames(saved, "a:0");
        if (i == 0) {
            EXPECT_EQ(video, frames(whole44, "v:0"));
            EXPECT_EQ(sound, frames(whole44, "a:0"));
        } else {
            // The whole pictures and sound frames the cut left (the first
            // AAC frame only primes the decoder).
            const QString whole = i == 1 ? whole44 : whole48;
            const quint64 kept = quint64(QFileInfo(damaged[i]).size());
            int videoLeft = 0, soundLeft = -1;
            for (const auto& [pos, size] : streamPackets(whole, "v:0"))
                videoLeft += pos + size <= kept;
            for (const auto& [pos, size] : streamPackets(whole, "a:0"))
                soundLeft += pos + size <= kept;
            EXPECT_GE(video * 100, videoLeft * 95) << video << " of " << videoLeft;
            EXPECT_GE(sound * 100, soundLeft * 90) << sound << " of " << soundLeft;
        }
    }
    bDefaultLoc = true;
}

// A clip written with its movie box before the media data, the box wiped
// whole or only its head: repaired with another recording made the same way,
// every picture and sound frame comes back, and the rows say "Completed".
TEST(WindowEndToEnd, AClipWhoseMovieBoxLeadsComesBackWithASample)
{
    const SoundClip& fast = soundClips()[4];
    ASSERT_STREQ(fast.name, "h264_aac44_fast.mp4");
    const QString whole = soundClip(fast);
    QTemporaryDir dir;
    const QStringList damaged{damagedCopy(whole, dir.path() + "/wiped", Damage::ZeroMoov),
                              damagedCopy(whole, dir.path() + "/head", Damage::ZeroMoovHeader)};
    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    ASSERT_TRUE(addedAndRepaired(window, modals, damaged));
    for (int row = 0; row < damaged.size(); ++row) {
        SCOPED_TRACE(damaged[row].toStdString());
        ASSERT_EQ(window.m_RepairTree->topLevelItem(row)->text(ColStatus), "Awaiting Action");
        ASSERT_TRUE(advanceRepaired(window, modals, row, soundClip(fast, true), row + 2));
        const QString output = window.m_RepairTree->topLevelItem(row)->text(ColPath);
        const DecodedVideo got = decodeVideo(output);
        std::printf("[ figure ] %s: %d of %d pictures, %d of %d sound packets\n",
                    qPrintable(QFileInfo(damaged[row]).dir().dirName()), int(got.frameHashes.size()),
                    streamCount(whole, "v:0"), streamCount(output, "a:0", "packets"),
                    streamCount(whole, "a:0", "packets"));
        EXPECT_EQ(window.m_RepairTree->topLevelItem(row)->text(ColStatus).toStdString(), "Completed");
        EXPECT_EQ(got.errors.toStdString(), "");
        EXPECT_EQ(got.frameHashes, decodeVideo(whole).frameHashes);
        EXPECT_EQ(packetHashes(output, "a:0"), packetHashes(whole, "a:0"));
    }
    bDefaultLoc = true;
}

// A run in which no video could be repaired does not end with the tick of
// success: the summary says that nothing was repaired.
TEST(WindowEndToEnd, ARunThatRepairsNothingSaysSo)
{
    const QString fixtures = videoFixtureDir();
    QTemporaryDir dir;
    const QStringList damaged{damagedCopy(fixtures + "/aud_aac.mov", dir.path() + "/card", Damage::ZeroMoov)};
    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    WorkflowSeams::askFiles = [damaged](QWidget*, const QString&, const QString&) { return damaged; };
    click(window.m_pAddImageBtn);

    QString said;
    QString picture;
    bool textFits = false;
    answer(modals, "repairFinishDialog", [&](QDialog* summary) {
        auto* text = summary->findChild<QLabel*>("repairedLabl");
        said = text->text();
        textFits = text->heightForWidth(text->width()) <= text->height();
        picture = summary->findChild<QLabel*>("label_2")->styleSheet();
        shot(summary, "nothing-repaired");
        click(summary->findChild<QPushButton*>("OkBtn"));
    });
    click(window.ui.RepairBtn);
    ASSERT_TRUE(waitForSummaries(modals, 1));
    EXPECT_EQ(window.m_RepairTree->topLevelItem(0)->text(ColStatus), "Awaiting Action");
    // The clip's codec settings were in its lost movie box: it says a sample is needed.
    EXPECT_EQ(said.trimmed(), "No file was repaired: a sample video is needed (Advance Repair).");
    EXPECT_TRUE(textFits) << "the summary's text is cut off";
    EXPECT_FALSE(picture.contains("Mark.png")) << picture.toStdString();

    // The window opened in the middle of the screen, and the advance repair
    // opens over it.
    const QPoint screenMiddle = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((window.frameGeometry().center() - screenMiddle).manhattanLength(), 40);
    // Dragged to a corner first, where the screen's middle is far off.
    window.move(20, 20);
    QTest::qWait(100);
    QPoint dialogMiddle;
    answer(modals, "AdvancedRepair", [&](QDialog* intro) {
        dialogMiddle = intro->frameGeometry().center();
        click(intro->findChild<QPushButton*>("cancle"));
    });
    QTest::mousePress(window.m_RowButtonList[0].button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modals.shown.contains("AdvancedRepair"); }, 10000));
    EXPECT_TRUE(window.frameGeometry().contains(dialogMiddle));
    EXPECT_LE((dialogMiddle - window.frameGeometry().center()).manhattanLength(), 60);
    EXPECT_GT((dialogMiddle - screenMiddle).manhattanLength(), 200);
    bDefaultLoc = true; // nothing to clean up when the window goes
}

// A run stopped in the middle of a video, then the same videos repaired again
// in the same window: the second run's outputs are those of a first run, byte
// for byte, and ffmpeg reads them without a complaint.
TEST(WindowEndToEnd, ARunAfterAStopWritesWhatAFirstRunWrites)
{
    const QString fixtures = videoFixtureDir();
    QTemporaryDir dir;
    const QString d = dir.path();
    auto cut = [&](const QString& name, int percent) {
        const QString original = fixtures + "/" + name;
        const int kept = int(QFileInfo(original).size() * percent / 100);
        return editedCopy(original, d + "/card-" + name, [kept](QByteArray& data) { data.truncate(kept); });
    };
    const QStringList damaged{cut("x265_faststart.mp4", 50), cut("mono_aac_faststart.mp4", 60),
                              damagedCopy(fixtures + "/aud_aac.mp4", d + "/card3", Damage::ZeroMdatHeader)};
    auto outputsOf = [](VideoRepairWindow& window) {
        QStringList hashes;
        for (int i = 0; i < window.m_RepairTree->topLevelItemCount(); ++i) {
            const QString output = window.m_RepairTree->topLevelItem(i)->text(ColPath);
            hashes << QString::fromLatin1(sha1Of(output).toHex());
            QString errors;
            runTool("ffmpeg", {"-v", "error", "-i", output, "-f", "null", "-"}, &errors);
            EXPECT_EQ(errors.trimmed().toStdString(), "") << output.toStdString();
        }
        return hashes;
    };
    auto statusesOf = [](VideoRepairWindow& window) {
        QStringList statuses;
        for (int i = 0; i < window.m_RepairTree->topLevelItemCount(); ++i)
            statuses << window.m_RepairTree->topLevelItem(i)->text(ColStatus);
        return statuses;
    };
    WorkflowSeams::askFiles = [damaged](QWidget*, const QString&, const QString&) { return damaged; };
    SetVideoLanguageFlags(0);

    QStringList firstRun;
    QStringList firstStatuses;
    {
        ModalScript modals;
        VideoRepairWindow window;
        ASSERT_TRUE(shown(window));
        click(window.m_pAddImageBtn);
        answer(modals, "repairFinishDialog", [](QDialog* summary) { click(summary->findChild<QPushButton*>("OkBtn")); });
        click(window.ui.RepairBtn);
        ASSERT_TRUE(waitForSummaries(modals, 1));
        firstStatuses = statusesOf(window);
        ASSERT_EQ(firstStatuses.size(), 3);
        EXPECT_EQ(firstStatuses[0], cutClipStatus(fixtures + "/x265_faststart.mp4", 50));
        EXPECT_TRUE(firstStatuses[1].startsWith(cutClipStatus(fixtures + "/mono_aac_faststart.mp4", 60) + ", "));
        EXPECT_EQ(firstStatuses[2], "Completed");
        firstRun = outputsOf(window);
        bDefaultLoc = true;
    }

    ModalScript modals;
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    click(window.m_pAddImageBtn);
    // The engine is held in the middle of the second video until the person
    // has answered the stop question.
    std::atomic<int> started{0};
    std::atomic<bool> held{false};
    std::atomic<bool> answered{false};
    QObject::connect(&window.m_RepairThread, &ThreadVideoRepair::WriteProcessingStatus, &window.m_RepairThread,
                     [&](const QString&) { ++started; }, Qt::DirectConnection);
    QObject::connect(&window.m_RepairThread, &ThreadVideoRepair::setProgressvalue, &window.m_RepairThread,
                     [&](unsigned) {
                         if (started != 2 || answered)
                             return;
                         held = true;
                         while (!answered)
                             QThread::msleep(2);
                     },
                     Qt::DirectConnection);
    click(window.ui.RepairBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, 60000));
    click(window.ui.stopBtn);
    ASSERT_TRUE(QTest::qWaitFor([] { return OnScreen(stopDlgObj); }, 10000));
    click(stopDlgObj->ui.OkBtn_2);
    answered = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ui.BackBtn->isEnabled() && !bProcessRunning; }, 60000));
    EXPECT_EQ(statusesOf(window), QStringList({firstStatuses[0], "Aborted", "Aborted"}));
    EXPECT_EQ(window.m_RepairTree->topLevelItem(1)->checkState(ColFileName), Qt::Unchecked);

    answer(modals, "DemoMsgDlg", [](QDialog* question) { click(question->findChild<QPushButton*>("YesBtn")); });
    click(window.ui.BackBtn);
    ASSERT_TRUE(window.ui.frame_2->isHidden());
    answer(modals, "repairFinishDialog", [](QDialog* summary) { click(summary->findChild<QPushButton*>("OkBtn")); });
    click(window.ui.RepairBtn);
    ASSERT_TRUE(waitForSummaries(modals, 1));
    EXPECT_EQ(statusesOf(window), firstStatuses);
    EXPECT_EQ(outputsOf(window), firstRun);
    bDefaultLoc = true;
}

// Two videos of one name from two folders, added one after the other, with a
// file of that name already in the repair folder and in the save folder from
// an earlier run: every output is kept apart, each the same as repairing its
// video alone, and nothing that was there changes.
TEST(WindowEndToEnd, OutputsOfOneNameNeverReplaceEachOther)
{
    struct Case {
        const char* title;
        bool chooseLocation; // "Change" on the add page, else the program's work folder
    };
    for (const Case& c : {Case{"a chosen location", true}, Case{"the work folder", false}}) {
        SCOPED_TRACE(c.title);
        const QString fixtures = videoFixtureDir();
        QTemporaryDir dir;
        const QString d = dir.path();
        // a/clip.wmv whole, b/clip.wmv cut short: two different repairs.
        const QStringList sources{
            editedCopy(fixtures + "/asf.wmv", d + "/a", [](QByteArray&) {}),
            editedCopy(fixtures + "/asf.wmv", d + "/b", [](QByteArray& data) { data.truncate(data.size() * 6 / 10); })};
        QStringList named;
        for (const QString& source : sources) {
            const QString path = QFileInfo(source).absolutePath() + "/clip.wmv";
            ASSERT_TRUE(QFile::rename(source, path));
            named << path;
        }
        // What repairing each video alone writes.
        QList<QByteArray> alone;
        QList<int> aloneFrames;
        for (int i = 0; i < 2; ++i) {
            const QString own = d + "/alone" + QString::number(i);
            const BatchRecord record = runBatch({named[i]}, QString(), own);
            ASSERT_EQ(record.statuses.size(), 1);
            ASSERT_TRUE(record.statuses[0].repaired);
            alone << sha1Of(own + "/Repaired/clip.wmv");
            aloneFrames << frameCount(own + "/Repaired/clip.wmv");
            ASSERT_GT(aloneFrames.last(), 0);
        }
        ASSERT_NE(alone[0], alone[1]);
        m_DestDir.clear();

        const QString location = d + "/location";
        const QString earlier = location + "/Repaired/clip.wmv";
        writeTo(earlier, "an earlier run's clip");
        const QString notes = location + "/Repaired/logFile.txt";
        writeTo(notes, "someone's notes");
        const QString saveFolder = d + "/saved";
        writeTo(saveFolder + "/clip.wmv", "saved before");

        ModalScript modals;
        SetVideoLanguageFlags(0);
        VideoRepairWindow window;
        ASSERT_TRUE(shown(window));
        for (const QString& path : named) {
            WorkflowSeams::askFiles = [path](QWidget*, const QString&, const QString&) { return QStringList{path}; };
            click(window.m_pAddImageBtn);
        }
        ASSERT_EQ(window.m_AddFileTree->topLevelItemCount(), 2);
        if (c.chooseLocation) {
            WorkflowSeams::askFolder = [location](QWidget*, const QString&, const QString&) { return location; };
            click(window.ui.ChnageLoc_Btn);
        }
        answer(modals, "repairFinishDialog",
               [](QDialog* summary) { click(summary->findChild<QPushButton*>("OkBtn")); });
        click(window.ui.RepairBtn);
        ASSERT_TRUE(waitForSummaries(modals, 1));

        QStringList outputs;
        for (int i = 0; i < 2; ++i) {
            QTreeWidgetItem* row = window.m_RepairTree->topLevelItem(i);
            EXPECT_EQ(row->text(ColStatus), "Completed");
            outputs << row->text(ColPath);
            EXPECT_EQ(sha1Of(outputs[i]), alone[i]) << outputs[i].toStdString();
            EXPECT_EQ(frameCount(outputs[i]), aloneFrames[i]);
        }
        EXPECT_NE(outputs[0], outputs[1]);
        EXPECT_EQ(contentOf(earlier), "an earlier run's clip");

        click(window.ui.Select_All);
        WorkflowSeams::askFolder = [saveFolder](QWidget*, const QString&, const QString&) { return saveFolder; };
        answer(modals, "SaveDlg", [](QDialog* dialog) {
            auto* save = static_cast<SaveDlgClass*>(dialog);
            click(save->customLoc);
            click(save->LocBrowse_Btn);
            click(save->Save);
        });
        answer(modals, "RefDialog", [](QDialog* notice) { click(notice->findChild<QPushButton*>("OkBtn")); });
        click(window.ui.saveBtn);
        ASSERT_TRUE(QTest::qWaitFor([&] { return modals.shown.contains("RefDialog"); }, 60000));
        EXPECT_EQ(modals.texts.last(), "Repaired files saved successfully.");
        EXPECT_EQ(contentOf(saveFolder + "/clip.wmv"), "saved before");
        QList<QByteArray> saved;
        for (const QString& name : QDir(saveFolder).entryList(QDir::Files, QDir::Name))
            if (name != "clip.wmv")
                saved << sha1Of(saveFolder + "/" + name);
        EXPECT_EQ(saved.size(), 2);
        EXPECT_TRUE(saved.contains(alone[0]));
        EXPECT_TRUE(saved.contains(alone[1]));
        EXPECT_EQ(contentOf(earlier), "an earlier run's clip");
        EXPECT_EQ(contentOf(notes), "someone's notes");
        bDefaultLoc = true;
        m_DestDir.clear();
    }
}

// Containers other than the QuickTime family cut as a card or a copy leaves
// them: an FLV whose start, with the pictures' decoder settings, is gone,
// and an M2TS, a Matroska and an AVI clip (H.264 and AAC) cut to 60 %, the
// M2TS once more cut between two of its packets, inside a picture. The
// FLV, whose pictures nothing can decode, is not called repaired and leaves
// no output; the others come back with every whole picture and sound packet
// their files still hold, and their rows say "Completed".
TEST(WindowEndToEnd, OtherContainersKeepWhatTheCutLeft)
{
    const QString fixtures = videoFixtureDir();
    QTemporaryDir dir;
    const QString d = dir.path();
    auto cutTo60 = [&](const QString& name, const QString& as, int unit = 1) {
        const QString copy = editedCopy(fixtures + "/" + name, d + "/" + as, [unit](QByteArray& data) {
            data.truncate(data.size() * 6 / 10 / unit * unit);
        });
        const QString renamed = QFileInfo(copy).absolutePath() + "/" + as;
        EXPECT_TRUE(QFile::rename(copy, renamed));
        return renamed;
    };
    // The FLV from its first picture on: its header, metadata and the tags
    // with the decoder settings of its pictures and sound are cut.
    const QString flv = editedCopy(fixtures + "/avc.flv", d + "/flv", [](QByteArray& data) {
        for (int at = 13; at + 16 < data.size();) {
            const auto* b = reinterpret_cast<const unsigned char*>(data.constData() + at);
            if (b[0] == 9 && b[12] == 1) {
                data.remove(0, at);
                return;
            }
            at += ((b[1] << 16) | (b[2] << 8) | b[3]) + 15;
        }
    });
    const QStringList damaged{flv,
                              cutTo60("h264_aac.m2ts", "clip.MTS"),
                              cutTo60("h264_aac.mkv", "clip.mkv"),
                              cutTo60("h264_aac.avi", "clip.avi"),
                              cutTo60("h264_aac.m2ts", "between-packets.m2ts", 192)};

    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    ASSERT_TRUE(addedAndRepaired(window, modals, damaged));
    shot(&window, "other-containers");

    EXPECT_EQ(window.m_RepairTree->topLevelItem(0)->text(ColStatus), "Awaiting Action");
    const QString flvOutput = window.m_RepairTree->topLevelItem(0)->text(ColPath);
    EXPECT_TRUE(flvOutput == flv || !QFileInfo::exists(flvOutput)) << flvOutput.toStdString();
    for (int i : {1, 2, 3, 4}) {
        QTreeWidgetItem* row = window.m_RepairTree->topLevelItem(i);
        const QString output = row->text(ColPath);
        SCOPED_TRACE(output.toStdString());
        const int pictures = streamCount(damaged[i], "v:0", "frames");
        const int sound = streamCount(damaged[i], "a:0", "packets");
        ASSERT_GT(pictures, 0);
        ASSERT_GT(sound, 0);
        // The cut may have broken the last picture: ffmpeg decodes what is
        // left of it, with an error. That one is left out, every whole one
        // kept.
        QString errors, inputErrors;
        runTool("ffmpeg", {"-v", "error", "-nostdin", "-i", output, "-f", "null", "-"}, &errors);
        runTool("ffmpeg", {"-v", "error", "-nostdin", "-i", damaged[i], "-map", "0:v:0", "-f", "null", "-"},
                &inputErrors);
        const int broken = inputErrors.contains("error while decoding") ? 1 : 0;
        // Where the cut fell between packets no packet shows it: the
        // picture it broke is the one to leave out.
        if (i == 4)
            ASSERT_EQ(broken, 1) << "the cut broke no picture";
        const int kept = streamCount(output, "v:0", "frames");
        std::printf("[ figure ] %s: %d of %d pictures (%d broken by the cut), %d of %d sound packets\n",
                    qPrintable(QFileInfo(damaged[i]).fileName()), kept, pictures, broken,
                    streamCount(output, "a:0", "packets"), sound);
        EXPECT_EQ(kept, pictures - broken);
        EXPECT_EQ(streamCount(output, "a:0", "packets"), sound);
        EXPECT_EQ(errors.trimmed().toStdString(), "");
        EXPECT_EQ(row->text(ColStatus), "Completed");
    }
    bDefaultLoc = true;
}

// An AVI whose sound is stream 0 ("00wb" chunks, the pictures "01dc"), whole
// and with its index cut off, comes back as its twin with the pictures first
// does: every picture and every sound packet, the rows "Completed".
TEST(WindowEndToEnd, AnAviWithItsSoundFirstIsRepairedAsItsTwin)
{
    const QString fixtures = videoFixtureDir();
    QTemporaryDir dir;
    QStringList originals, damaged;
    for (const char* name : {"sound_first.avi", "pictures_first.avi"}) {
        for (const bool cut : {false, true}) {
            const QString folder = dir.path() + "/" + QFileInfo(name).baseName() + (cut ? "-cut" : "-whole");
            originals << fixtures + "/" + name;
            damaged << editedCopy(originals.last(), folder, [cut](QByteArray& data) {
                if (cut)
                    data.truncate(data.lastIndexOf("idx1"));
            });
        }
    }
    QFile first(originals[0]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(first.readAll().contains("00wb"));

    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    ASSERT_TRUE(addedAndRepaired(window, modals, damaged));
    for (int i = 0; i < damaged.size(); ++i) {
        QTreeWidgetItem* row = window.m_RepairTree->topLevelItem(i);
        const QString output = row->text(ColPath);
        SCOPED_TRACE(damaged[i].toStdString());
        const int pictures = streamCount(originals[i], "v:0", "frames");
        const int sound = streamCount(originals[i], "a:0", "packets");
        ASSERT_GT(pictures, 0);
        ASSERT_GT(sound, 0);
        const bool written = output != damaged[i] && QFileInfo::exists(output);
        std::printf("[ figure ] %s: %d of %d pictures, %d of %d sound packets\n",
                    qPrintable(QFileInfo(damaged[i]).dir().dirName()), written ? streamCount(output, "v:0") : 0,
                    pictures, written ? streamCount(output, "a:0", "packets") : 0, sound);
        EXPECT_EQ(row->text(ColStatus), "Completed");
        EXPECT_TRUE(written) << output.toStdString();
        if (!written)
            continue;
        const DecodedVideo got = decodeVideo(output);
        EXPECT_EQ(got.errors.toStdString(), "");
        EXPECT_EQ(got.frameHashes, decodeVideo(originals[i]).frameHashes);
        EXPECT_EQ(packetHashes(output, "a:0"), packetHashes(originals[i], "a:0"));
    }
    bDefaultLoc = true;
}

// A picture whose data is damaged inside decodes only as the decoder patches
// it up: the row counts the pictures that decoded whole, never the patched
// one as recovered.
TEST(WindowEndToEnd, APatchedPictureIsNotCountedRecovered)
{
    const QString original = videoFixtureDir() + "/plain_video.mp4";
    const QList<QPair<quint64, quint64>> pictures = videoPackets(original);
    ASSERT_GT(pictures.size(), 20);
    QTemporaryDir dir;
    const QString damaged = editedCopy(original, dir.path() + "/card", [&pictures](QByteArray& data) {
        const auto [pos, size] = pictures[10];
        for (quint64 i = pos + size / 2; i < pos + size / 2 + 40; ++i)
            data[int(i)] = char(data[int(i)] ^ 0x5A);
    });
    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    ASSERT_TRUE(addedAndRepaired(window, modals, {damaged}));
    const QString output = window.m_RepairTree->topLevelItem(0)->text(ColPath);
    // What ffmpeg says of the output: every picture decodes, one patched.
    QString log;
    runTool("ffmpeg", {"-v", "info", "-nostdin", "-i", output, "-f", "null", "-"}, &log);
    ASSERT_EQ(log.count("concealing"), 1) << log.toStdString();
    ASSERT_EQ(frameCount(output), pictures.size());
    EXPECT_EQ(window.m_RepairTree->topLevelItem(0)->text(ColStatus),
              QString("%1 of %2 frames recovered").arg(pictures.size() - 1).arg(pictures.size()));
    bDefaultLoc = true;
}

// A clip whose sound the repair cannot find between its pictures, rebuilt
// from another recording: a picture lost among the sound leaves the pictures
// predicted from it wrong up to the next key picture. The row counts as
// recovered only the pictures that came back as the recording's.
TEST(WindowEndToEnd, PicturesPredictedFromALostPictureAreNotCountedRecovered)
{
    const QString fixtures = videoFixtureDir();
    QTemporaryDir dir;
    const QString damaged = damagedCopy(fixtures + "/ltp.mp4", dir.path() + "/card", Damage::ZeroMoov);
    const QString sample = fixtures + "/ref_ltp.mp4";
    ModalScript modals;
    SetVideoLanguageFlags(0);
    VideoRepairWindow window;
    ASSERT_TRUE(shown(window));
    ASSERT_TRUE(addedAndRepaired(window, modals, {damaged}));
    ASSERT_EQ(window.m_RepairTree->topLevelItem(0)->text(ColStatus), "Awaiting Action");

    ASSERT_TRUE(advanceRepaired(window, modals, 0, sample, 2));

    // The pictures of the output that are pictures of the recording.
    const QString output = window.m_RepairTree->topLevelItem(0)->text(ColPath);
    const QStringList theirs = decodeVideo(fixtures + "/ltp.mp4").frameHashes;
    const QStringList ours = decodeVideo(output).frameHashes;
    int same = 0;
    for (const QString& hash : ours)
        same += theirs.contains(hash);
    std::printf("[ figure ] %d of %d pictures as the recording's\n", same, int(ours.size()));
    ASSERT_LT(same, ours.size());
    EXPECT_TRUE(window.m_RepairTree->topLevelItem(0)->text(ColStatus).startsWith(
        QString("%1 of %2 frames recovered").arg(same).arg(ours.size())))
        << window.m_RepairTree->topLevelItem(0)->text(ColStatus).toStdString();
    bDefaultLoc = true;
}
