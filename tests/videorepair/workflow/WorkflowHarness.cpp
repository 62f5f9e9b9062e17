/*
 * Lets a test run the repair window with no repair thread and nobody at the screen. TestWindow
 * resets the shared globals, initialises the window and connects its FakeEngine, whose signals the
 * test then emits by hand. StartEngine only records a batch and passes it to onBatch. ModalScript
 * and AddFiles work by replacing the process-wide hooks in WorkflowSeams: the dialog hook is put
 * back when the script is destroyed, while the file chooser hook stays until it is next replaced.
 */
#include "WorkflowHarness.h"

#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

void FakeEngine::BatchStart(unsigned files, bool advance)
{
    emit OverAllProgressValue(0, 0);
    if (advance)
        emit disableAddReferenceBtn();
    emit ShowOverAllProgressBar();
    emit ShowOverAllProgressBar();
    emit OverAllProgressBarMax(files);
}

void FakeEngine::File(const QString& name, bool repaired, bool aviFamily)
{
    emit WriteProcessingStatus(name);
    emit ShowProgressBar();
    emit FileNamelabel(name);
    emit SetProgressBarRange(100);
    emit setProgressvalue(50);
    if (aviFamily)
        emit WriteAVIFileStatus(repaired, name);
    else
        emit WriteStatus(repaired, false, name);
    emit OverAllProgressValue(1, 50);
}

TestWindow::TestWindow()
{
    // Fresh process-wide state for every window.
    SetVideoLanguageFlags(0);
    bHomePage = true;
    bAdd_Video_Files = bRepairMOVFile = bAdvancedRepair = bSave = false;
    bDefaultLoc = bSavingWin = bYesBtnClicked = bBackBtnClicked = refChkBox = false;
    m_RepairedFileCount = m_FailedFileCount = 0;
    strDeletedList.clear();
    strReferenceFile.clear();
    m_DestDir.clear();
    bStopFlag = false;
    // Must follow the resets, so that OnInit starts from them and not from what an earlier window
    // left behind.
    OnInit();
    ConnectEngine(&engine);
}

void TestWindow::StartEngine(const QStringList& files, bool referenceMode)
{
    batches.append(files);
    referenceModes.append(referenceMode);
    // The batch is already recorded when the callback runs, and StartEngine returns only after the
    // callback has finished.
    if (onBatch)
        onBatch(files);
}

ModalScript::ModalScript()
{
    // The hook captures this object, so a script has to stay alive while its window can open
    // dialogs.
    WorkflowSeams::runModal = [this](QDialog* dialog) {
        shown.append(dialog->objectName());
        // The first label with text wins. A dialog without one adds nothing, so positions in texts
        // and shown can differ.
        for (const char* name : {"label_2", "label", "qt_msgbox_label"}) {
            auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
            if (label && !label->text().isEmpty()) {
                texts.append(label->text());
                break;
            }
        }
        // The answer leaves the queue before it runs, so a dialog opened by that answer takes the
        // next one.
        if (!m_answers.isEmpty())
            m_answers.takeFirst()(dialog);
        // The result is 0, QDialog::Rejected, whatever the answer did.
        return 0;
    };
}

ModalScript::~ModalScript()
{
    WorkflowSeams::runModal = [](QDialog* dialog) { return dialog->exec(); };
}

void ModalScript::Click(const QString& buttonName)
{
    // The button is looked up when the dialog appears, and one of that name must exist.
    Then([buttonName](QDialog* dialog) { dialog->findChild<QPushButton*>(buttonName)->click(); });
}

void AddFiles(TestWindow& window, const QStringList& paths)
{
    WorkflowSeams::askFiles = [paths](QWidget*, const QString&, const QString&) { return paths; };
    window.OnAddMOVFile();
}

QString MakeFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.resize(size);
    return path;
}

bool WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The condition is tested before the clock, so one that already holds succeeds without
        // processing events.
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
