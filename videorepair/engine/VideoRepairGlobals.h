#pragma once
// Process-wide values shared by the video repair thread and the window that
// drives it. The window writes the request values before it starts a batch;
// the stop and running flags are written by both threads.
#include <QString>
#include <QStringList>
#include <atomic>

extern std::atomic<bool> bStopFlag;
extern std::atomic<bool> bProcessRunning;
extern bool bAutoRepair;
extern bool bAddReferenceBtnClicked;
extern QString m_RefNewList;
extern QString m_DestDir;
// The program's own temporary folder. When it is set and no destination
// folder was chosen, each file's "Repaired" folder is made inside it, so
// nothing is written beside a source before the user saves.
extern QString m_WorkDir;
extern QStringList strDeletedList;

// The "Repaired" folder the engine writes a source's output and scan log into.
QString RepairedFolderOf(const QString& source);

// Values of the file being repaired, read by the window after its status.
extern bool bHeaderFound;
extern bool b3gpFile;
extern quint64 dwFileSize;
extern quint64 oriRefFileSize;

// Track values of the last header parse.
extern quint32 TimeScaleVideo;
extern quint32 VFrameWidth;
extern quint32 VFrameHeight;
extern quint32 samplePerDuration;
extern quint32 TimeScaleSound;
extern quint32 samplePerDurationSound;
