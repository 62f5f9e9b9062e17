/*
 * Declares the workers that run the scan engines off the window's thread. The results window calls
 * a worker's settings method and turns a false result into a refusal message. ScanThread::run then
 * calls Job on the worker thread, holding m_mutex throughout, unless a stop was already raised.
 * Progress, status and previews go back as signals, followed by the end signals of the base class.
 */
#pragma once

#include "recovery/scan/ScanThread.h"

#include <QPointer>
#include <QString>

class CDFilesys;
class CDosPartition;

// The seven scan threads, one per file-system engine. Each relays its engine's
// signals under the names the results window connects to; the engine-call
// table (EngineCalls.cpp) says what each job calls.

class APFSThread : public ScanThread
{
    Q_OBJECT
public:
    using ScanThread::ScanThread;
    // The window wipes its own password right after this returns, so the job must work from the
    // copy held here.
    bool SetInitialSettings(QString password, bool deep);
    bool SetInitialSettings(bool deep);

    QString m_strPassword;
    unsigned char m_bHasPassword = 0;
    unsigned char m_bDeep = 0;

signals:
    void ProcessInfo(const QString& text);
    void SetMaxProgress(unsigned long max);
    void SetProgress(unsigned long value);
    // Delivered queued, the signal carries just the pointer: the entry must still exist when the
    // window's slot runs.
    void OnAPFSRunningPreview(void* entry, QString name);
    void OnFailedToScan();
    void APFSExpandedTree();
    void PhaseMsgStart(unsigned int phase);
    void PhaseMsgEnd();
    void ResetPixmap();

protected:
    void Job() override;

private:
    // The thread object serves scan after scan, and Qt would deliver a signal twice through a
    // connection made twice.
    bool m_bRelaysMade = false;
};

class T2M1ChipThread : public ScanThread
{
    Q_OBJECT
public:
    using ScanThread::ScanThread;
    bool SetInitialSettings(QString path, bool deep);

    unsigned char m_bDeep = 0;
    QString m_strVolumePath;

signals:
    void ProcessInfo(const QString& text);
    void SetMaxProgress(unsigned long max);
    void SetProgress(unsigned long value);
    void OnSetStatusMsg(bool show);
    void OnT2M1ChipRunningPreview(void* entry, QString name);
    void OnT2M1ChipExistingPreview(void* entry, QString name);
    void OnFileFoundForPID();
    void OnSetExpandedCreatingTree();

protected:
    void Job() override;

private:
    bool m_bRelaysMade = false;
};

// Threads whose engines read a sector range of the current record.
class RangeScanThread : public ScanThread
{
    Q_OBJECT
public:
    using ScanThread::ScanThread;
    bool SetInitialSettings(bool deep);

    unsigned char m_bDeep = 0;
    long long m_nStartSector = 0;
    // One past the last sector, as GetSectorOfDrive gives it: a volume at 2048 with 1000 sectors
    // ends at 3048.
    long long m_nEndSector = 0;
    QString m_strDevicePath;

signals:
    void SetProgressMaxValueForFile(unsigned long max);
    void SetProgressValueForSearching(unsigned long value);
    void ShowProcessInfo(const QString& text);
    void OnResetProgress();
    void PhaseMsgEnd();
    void PhaseMsgStart(unsigned int phase);

protected:
    // GetSectorOfDrive for the current record into the three members; false
    // (members unchanged) when no range can be known.
    bool TakeRange();
};

class QNTFSThread : public RangeScanThread
{
    Q_OBJECT
public:
    explicit QNTFSThread(QObject* parent = nullptr);

signals:
    void OnNTFSRunningPreview(void* entry, QString name);

protected:
    void Job() override;

private:
    bool m_bRelaysMade = false;
};

class QExFatThread : public RangeScanThread
{
    Q_OBJECT
public:
    explicit QExFatThread(QObject* parent = nullptr);

signals:
    void OnExFATRunningPreview(void* entry, QString name);

protected:
    void Job() override;

private:
    bool m_bRelaysMade = false;
};

// Besides the sources ChooseScanWorker gives it, this worker reads whole disks for
// OnHardDriveScanFromDriveWindow, whatever file system the record names.
class QFileSysThread : public RangeScanThread
{
    Q_OBJECT
public:
    using RangeScanThread::RangeScanThread;

signals:
    void OnFATRunningPreview(void* entry, QString name);
    void OnSetStatusMsg(bool show);
    void OnFileFoundForPID();

protected:
    void Job() override;
    // Runs on the worker thread after the busy flags are cleared but before run() returns, so
    // StartJob waits for it before the next job.
    void AfterEndSignals() override;

private:
    void SearchWholeDisk(CDosPartition& engine);

    bool m_bRelaysMade = false;
};

class ThreadMacFileSys : public ScanThread
{
    Q_OBJECT
public:
    using ScanThread::ScanThread;
    bool SetMacFileSysInitialSettings(bool deep);

    unsigned char m_bDeep = 0;
    long long m_nStartSector = 0;
    // A count, unlike the end sector that RangeScanThread keeps.
    long long m_nSectorCount = 0;
    QString m_strDevicePath;
    bool m_bClassic = false;
    unsigned int m_nSectorMultiplier = 1;

signals:
    void OnResetProgress();
    void ProcessInfo(const QString& text);
    void SetMaxProgress(unsigned long max);
    void SetProgress(unsigned long value);
    void OnSetStatusMsg(bool show);
    void HFS_PLUSRunningPreview(void* entry, QString name);
    void PhaseMsgStart(unsigned int phase);
    void PhaseMsgEnd();
    void ResetPixmap();

protected:
    void Job() override;

private:
    bool m_bRelaysMade = false;
};

class QCDDVDScanThread : public ScanThread
{
    Q_OBJECT
public:
    using ScanThread::ScanThread;
    // StartOpticalScan puts a fresh engine in pApp.m_pCDFileSys first, and only while this thread
    // is idle, since it deletes the previous one.
    bool Init();

signals:
    void SetProgressMaxValueForFile(unsigned long max);
    void SetProgressValueForSearching(unsigned long value);
    void ShowProcessInfo(const QString& text);
    void OnSetStatusMsg(bool show);

protected:
    void Job() override;

private:
    // Each disc scan gets a new engine, so a plain flag could not tell which one is connected.
    // QPointer turns null when its engine is deleted, so a new engine at the same address is not
    // taken for the old one.
    QPointer<CDFilesys> m_pRelayedEngine;
};
