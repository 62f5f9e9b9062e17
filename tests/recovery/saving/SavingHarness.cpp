/*
 * Runs a save as one blocking call: the constructor ties the thread's two questions to the
 * caller's functions, and Run passes the global drive and record list, waits for the thread and
 * returns its report. ReadyVolumeSave sets state that Run relies on, so it goes before it.
 */
#include "SavingHarness.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"

#include <QCryptographicHash>
#include <QFile>

SavingRun::SavingRun()
{
    // Direct connections run the handlers in the emitting thread. Run blocks its caller in wait(),
    // so a queued question would not be answered there before the save ended.
    QObject::connect(&thread, &QSavingFilesThread::FileExistAction, &thread,
                     [this](QString* newName, QString name, int folder) {
                         // Counted before the check, so a clash without a function counts too.
                         ++clashQuestions;
                         if (onClash)
                             onClash(newName, name, folder);
                     },
                     Qt::DirectConnection);
    QObject::connect(&thread, &QSavingFilesThread::AbortSaving, &thread,
                     [this](QString name, int* answer) {
                         if (onAbort)
                             *answer = onAbort(name);
                     },
                     Qt::DirectConnection);
}

SavingReport SavingRun::Run(const QString& destination, bool allSelected, unsigned long files)
{
    thread.InitialSettings(pApp.m_pCurrentDrive, destination, allSelected, nullptr, pApp.m_pNTDirHead, files);
    thread.wait();
    return thread.LastReport();
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray FileHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // If opening fails, the result is the hash of no data, equal to that of an empty file.
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result().toHex();
}

void ReadyVolumeSave(tagDriveInfo* drive, unsigned char fileSystem)
{
    drive->bFileSystem = fileSystem;
    drive->dwParentId = 1;
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
    pApp.m_strSaveSourcePath.clear();
    pApp.m_bFileFilterMode = 0;
}
