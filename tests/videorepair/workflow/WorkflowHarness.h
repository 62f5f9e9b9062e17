#pragma once
// Drives the video-repair window offscreen: a scripted engine in place of the
// repair thread and scripted answers in place of a person.
#include "videorepair/workflow/VideoRepairWindow.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

// Emits the repair thread's signals on demand, in the order a test gives.
class FakeEngine : public QObject
{
    Q_OBJECT
signals:
    void RepairFinish();
    void disableAddReferenceBtn();
    void ProcessAborted();
    void FileNamelabel(QString);
    void WriteProcessingStatus(QString);
    void FramesDecoded(QString, int, unsigned int, bool);
    void TracksRecovered(QString, unsigned int, int, bool, bool);
    void WriteStatus(bool, bool, QString);
    void ShowProgressBar();
    void SetProgressBarRange(unsigned int);
    void setProgressvalue(unsigned int);
    void ShowOverAllProgressBar();
    void OverAllProgressBarMax(unsigned int);
    void OverAllProgressValue(unsigned int, unsigned int);
    void WriteAVIFileStatus(bool, QString);

public:
    // The signals of a batch start, as the engine sends them.
    void BatchStart(unsigned files, bool advance = false);
    // One file's signals up to and including its result.
    void File(const QString& name, bool repaired, bool aviFamily = false);
};

class TestWindow : public VideoRepairWindow
{
    Q_OBJECT
public:
    TestWindow();
    QList<QStringList> batches; // every batch handed to the engine
    QList<bool> referenceModes;
    // Runs instead of the engine when set (for instance to write outputs).
    std::function<void(const QStringList&)> onBatch;
    FakeEngine engine;

protected:
    void StartEngine(const QStringList& files, bool referenceMode) override;
};

// Scripted answers to the window's modal dialogs, in order of appearance.
// Each answer gets the dialog; an unscripted dialog is closed as by Escape.
class ModalScript
{
public:
    ModalScript();
    ~ModalScript();
    void Then(std::function<void(QDialog*)> answer) { m_answers.append(answer); }
    // Clicks the child button of that object name.
    void Click(const QString& buttonName);
    QStringList shown; // object names of the dialogs run, in order
    QStringList texts; // their message texts, where they have one

private:
    QList<std::function<void(QDialog*)>> m_answers;
};

// Every add-file row checked: adds `paths` through the file chooser.
void AddFiles(TestWindow& window, const QStringList& paths);
// Processes events until `done` holds or five seconds passed.
bool WaitUntil(const std::function<bool()>& done);
// A file of `size` bytes; returns its path.
QString MakeFile(const QString& path, qint64 size = 1000);
