/*
 * Holds the storage of the values the repair thread and the window share, and works out the folder
 * a source's output goes into. That folder is computed from m_DestDir and m_WorkDir as they stand
 * at the call, so the same source gives another path once either has changed.
 */
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

std::atomic<bool> bStopFlag{false};
std::atomic<bool> bProcessRunning{false};
bool bAutoRepair = false;
bool bAddReferenceBtnClicked = false;
QString m_RefNewList;
QString m_DestDir;
QString m_WorkDir;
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

QString RepairedFolderOf(const QString& source)
{
    const QString sourceFolder = QFileInfo(source).absolutePath();
    QString parent = sourceFolder;
    // A chosen destination wins over the work folder. With neither set, the output goes beside the
    // source: /a/b/clip.mp4 gives /a/b/Repaired.
    if (!m_DestDir.isEmpty()) {
        parent = m_DestDir;
    } else if (!m_WorkDir.isEmpty()) {
        // One folder per source folder: files of one name from two folders
        // keep their own outputs.
        const QByteArray key = QCryptographicHash::hash(sourceFolder.toUtf8(), QCryptographicHash::Sha1);
        // 16 hex digits are the first 8 bytes of the hash, which keeps the folder name short and
        // the same for each call with that source folder.
        parent = m_WorkDir + QLatin1Char('/') + QString::fromLatin1(key.toHex().left(16));
    }
    return QDir::cleanPath(parent + QStringLiteral("/Repaired"));
}
