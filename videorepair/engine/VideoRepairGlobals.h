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
extern QStringList strDeletedList;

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
