#pragma once

#include "recovery/saving/QSavingFilesThread.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Runs one save to its end. The questions of the saving thread are answered
// by the functions below, in the saving thread itself, in place of the
// dialogs; a question without a function stays unanswered.
struct SavingRun
{
    QSavingFilesThread thread;
    std::function<void(QString* newName, const QString& name, int folder)> onClash;
    std::function<int(const QString& name)> onAbort;
    int clashQuestions = 0;

    SavingRun();
    SavingReport Run(const QString& destination, bool allSelected, unsigned long files = 0);
};

struct tagDriveInfo;

// The state a save from a scanned volume of `fileSystem` (the drive record's
// code) starts from: data edition, the window's first hash, no filter, the
// source read through the drive's own path.
void ReadyVolumeSave(tagDriveInfo* drive, unsigned char fileSystem);

// Contents and SHA-256 of a file.
QByteArray FileBytes(const QString& path);
QByteArray FileHash(const QString& path);
