#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

class ZuderazTalwickApp;

// One photo of a repair run: its row position in the repair list and path.
struct RepairInput
{
    int row = 0;
    QString path;
};

// One output of a photo, as its result row shows it.
struct RepairResult
{
    QString name;   // file name as written (a clash name included)
    QString kind;   // "Repaired", "Thumbnail", "Extracted" or ""
    QString size;   // "<width>x<height>", "" for HEIC outputs
    int status = 0; // 4 for rows that count, 0 for extra rows
    bool main = false; // the photo's own picture, not one of its thumbnails
    int outcome = 0;   // RepairOutcome of a main row, 0 for the others
    QString path;      // where the run wrote it
};

// The repair worker: runs one job per start over the photos it is given,
// with the engine, on its own thread. It never touches a widget: every
// change of a row, of the progress or of the screen is a signal, delivered
// queued and in order to the window. Stop only raises the stop flag; the
// window resets its per-file state after RunEnded arrives.
class QRepairThread : public QThread
{
    Q_OBJECT
public:
    QRepairThread(ZuderazTalwickApp& app, QObject* parent = nullptr);
    ~QRepairThread() override;

    // Starts a job over `inputs`; refused (false) while a job runs, so the
    // GUI thread never waits for the worker.
    bool Init(const QList<RepairInput>& inputs);
    // Starts a repair of photos with a sound sample of the same camera
    // (the advance repair); refused while a job runs.
    bool InitReference(const QList<RepairInput>& inputs, const QString& samplePath);
    // Asks the running job to end at its next check.
    void Stop();
    bool StopRequested() const { return m_stop.load(); }

signals:
    void ShowProgressLabel(QString text, QString percent);
    void SetFileProgressvalue(unsigned int value);
    void RowStatus(int row, int status);
    // A line under the row saying what went wrong.
    void RowNote(int row, QString note);
    void ResultRow(int row, RepairResult result);
    void setCustomButton(unsigned int row);
    // Rows this job took up and did not finish (empty unless stopped).
    void RunEnded(bool stopped, QList<int> unfinishedRows);
    void ProcessCompleted();

protected:
    void run() override;

private:
    bool Start(const QList<RepairInput>& inputs, const QString& samplePath);
    void RepairJpegFile();
    void RepairWithSample();
    // What the HEIC repair found of a photo: sound, so kept as it is, or of a
    // layout the rebuild does not know.
    enum class HeicFinding { None, KeptAsIs, LayoutUnknown };
    void EmitRows(const RepairInput& input, bool invalidNotMended, bool* stopped,
                  HeicFinding heic = HeicFinding::None);
    QString BeginPhoto(const QString& path);
    bool RepairOne(const RepairInput& input);
    bool Stopping() const;

    ZuderazTalwickApp& m_app;
    QMutex m_mutex;
    QList<RepairInput> m_inputs;
    QString m_samplePath; // set for a repair with a sample
    std::atomic<bool> m_stop{false};
};

Q_DECLARE_METATYPE(RepairResult)
