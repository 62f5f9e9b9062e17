#include "videorepair/engine/VideoRepairGlobals.h"

std::atomic<bool> bStopFlag{false};
std::atomic<bool> bProcessRunning{false};
bool bAutoRepair = false;
bool bAddReferenceBtnClicked = false;
QString m_RefNewList;
QString m_DestDir;
QStringList strDeletedList;

bool bHeaderFound = false;
bool b3gpFile = false;
quint64 dwFileSize = 0;
quint64 oriRefFileSize = 0;

quint32 TimeScaleVideo = 0;
quint32 VFrameWidth = 0;
quint32 VFrameHeight = 0;
quint32 samplePerDuration = 0;
quint32 TimeScaleSound = 0;
quint32 samplePerDurationSound = 0;
