#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/scaninfo/ScanInfoDriveCheck.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>

class ResultsSink;
class QFile;
class ScanInfoReader;
class ScanInfoWriter;
struct tagScanInfoHeader;
struct tagScanInfoDetails;
struct _APFSExtentsOfFile;

// Writes the result shown in the results window to a scan-information file,
// or reads such a file back into the results window. One job per request.
class ThreadForSavingScanInfo : public QThread
{
    Q_OBJECT
public:
    // `sink` receives the rebuilt tree of a reload (the results window).
    explicit ThreadForSavingScanInfo(QObject* parent = nullptr, ResultsSink* sink = nullptr);
    ~ThreadForSavingScanInfo() override;

    void SetSink(ResultsSink* sink) { m_pSink = sink; }

    // Stores the request and starts the job; while a job runs the request
    // only raises the abort flag. Paths longer than 255 units are refused:
    // false, nothing started.
    bool SetInitialSettings(const QChar* path, bool save, unsigned int requestId);

    // Whether the file is a scan of this edition whose drive is connected now.
    bool CheckIfDriveConnected(QString path);
    // Whether the file is a scan of a software-encrypted APFS volume: a
    // saved scan holds no key, so its reload needs the password again.
    bool AsksForPassword(QString path);
    // The password that the next reload unlocks such a volume with; it
    // serves that one reload and is wiped then.
    void SetPassword(const QString& password);
    // Whether the drive of a checked file is available; otherwise the drive
    // hint names what to connect.
    bool GetConnectedDeviceInfo(ScanInfoReader& reader);
    // What the last check found: whether a refused drive is missing, or
    // could be more than one of those connected.
    SourceFound LastSourceFound() const { return m_lastSourceFound; }
    // Where a reloaded scan's drive is read, and what that source was then.
    const QString& LoadedSource() const { return m_strSource; }
    const QString& LoadedSourceIdentity() const { return m_strSourceIdentity; }
    // The reset before a reload.
    void OpenDriveUsingScan();
    bool CreateTreeUsingScanInformation(QString path);

    // The writers, one per engine code; true when the whole file was written.
    bool SaveScanInformationMac();
    bool SaveScanInformation();
    bool SaveScanInformationEXFAT();
    bool SaveScanInformationNT();
    bool SaveScanInformationAPFS();
    bool SaveScanInformationT2M1();

    // The writer code of a save request.
    unsigned char WriterCode() const { return m_nWriterCode; }
    // The drive record a reload installed as the current drive.
    const tagDriveInfo& LoadedDrive() const { return m_drive; }

signals:
    void SetMaxProgressValue(unsigned long max);
    void SetProgressValue(unsigned long value);
    void ScanFileStatus(const QString& text);
    void AbortProcess(unsigned int requestId);
    void CompleteProcess(unsigned int requestId);
    void ProcessInfo(const QString& text);
    void SetStatusMsg(bool show);
    void SaveScanMaxProgressValue(unsigned long max);
    void SaveScanProgressValue(unsigned long value);
    void ShowRootChildItems(bool completed);
    void HideMacFileSysWidget(const QString& summary);
    void NotValidFile();
    void HintOfDrive(QString name);
    void SetExpandedTree();
    void FileFoundForPID();
    // The password did not unlock the encrypted volume: nothing was restored.
    void UnlockFailed();

protected:
    void run() override;

private:
    void RunSave();
    void RunReload();
    // Opens the target, writes the common head; null writer on failure
    // (already reported).
    bool BeginFile(ScanInfoWriter& writer, tagScanInfoHeader& header, tagScanInfoDetails& details,
                   unsigned char engine);
    // The tree nodes of the found-entry list, with progress.
    void WriteNodes(ScanInfoWriter& writer);
    // A scan of an engine that keeps extent lists (APFS, T2): its geometry,
    // the entry count at `countField`, the extent entries and the tree nodes.
    // `visible` is the engine's index: the record a saver reads for an id.
    bool SaveExtentListScan(unsigned char engine, unsigned int blockSize, unsigned int multiplier, int countField,
                            const _APFSExtentsOfFile* head,
                            const std::function<const _APFSExtentsOfFile*(quint32)>& visible);
    // Opens and checks a whole file; null when it is no scan of this edition.
    bool OpenChecked(QFile& file, ScanInfoReader*& reader);
    bool RestoreFat(ScanInfoReader& reader);
    bool RestoreNtfs(ScanInfoReader& reader);
    bool RestoreExFat(ScanInfoReader& reader);
    bool RestoreHfs(ScanInfoReader& reader);
    bool RestoreApfs(ScanInfoReader& reader);
    bool RestoreT2M1(ScanInfoReader& reader);
    void BuildTree(ScanInfoReader& reader);

    QMutex m_mutex;
    QWaitCondition m_condition;
    QString m_strPath;
    bool m_bSave = false;
    unsigned int m_nRequestId = 0;
    unsigned char m_nWriterCode = 0;
    ResultsSink* m_pSink = nullptr;
    tagDriveInfo m_drive{};
    unsigned long m_nPidSignals = 0;
    QString m_strPassword;
    QString m_strSource;   // where the reloaded scan's drive is read now
    QString m_strSourceIdentity;
    QString m_strFoundSource;   // where the last check found the drive
    SourceFound m_lastSourceFound = SourceFound::Missing;
};
