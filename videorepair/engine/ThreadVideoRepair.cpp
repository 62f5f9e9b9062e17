#include "videorepair/engine/ThreadVideoRepair.h"

#include "platform/disk/DestinationFacts.h"
#include "platform/files/FreeNames.h"
#include "videorepair/engine/DecodedFrames.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <unistd.h>

namespace {

QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

// Whether two paths name one file: the same path once links are followed,
// or the same file reached another way (a hard link, a bind mount, a second
// mount of its volume), which only its device and inode tell.
bool sameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && (canonical(a) == canonical(b) || DestinationFacts::SameFile(a, b));
}

quint64 fileSize(FILE* file)
{
    if (!file || fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
    return end < 0 ? 0 : quint64(end);
}

enum class Container { Avi, Flv, Asf, Mts, Matroska, MpegPs, QuickTime };

// Memory cards show short names in upper case: "CLIP.3GP" is a 3GP file as
// "clip.3gp" is, and ".mts" a transport stream as ".MTS" is; ".m2ts" is the
// name the same 192-byte packets take on discs and in copies of them.
Container containerOf(const QString& suffix)
{
    static const QStringList avi{"avi", "divx"};
    static const QStringList flv{"flv"};
    static const QStringList asf{"wmv", "asf"};
    static const QStringList mkv{"mkv", "webm"};
    static const QStringList mpg{"mpeg", "mpg"};
    if (avi.contains(suffix, Qt::CaseInsensitive))
        return Container::Avi;
    if (flv.contains(suffix, Qt::CaseInsensitive))
        return Container::Flv;
    if (asf.contains(suffix, Qt::CaseInsensitive))
        return Container::Asf;
    static const QStringList mts{"mts", "m2ts"};
    if (mts.contains(suffix, Qt::CaseInsensitive))
        return Container::Mts;
    if (mkv.contains(suffix, Qt::CaseInsensitive))
        return Container::Matroska;
    if (mpg.contains(suffix, Qt::CaseInsensitive))
        return Container::MpegPs;
    return Container::QuickTime;
}

} // namespace

ThreadVideoRepair::ThreadVideoRepair(QObject* parent) : QThread(parent)
{
    bStopFlag = false;
}

ThreadVideoRepair::~ThreadVideoRepair()
{
    bStopFlag = true;
    m_condition.wakeAll();
    wait();
    CloseStreams();
}

void ThreadVideoRepair::SetInitialSettings(QStringList files, bool)
{
    // A running batch is only told to stop: waiting for its mutex here would
    // block the caller until the whole batch had ended.
    if (isRunning()) {
        bStopFlag = true;
        m_condition.wakeAll();
        return;
    }
    QMutexLocker lock(&m_mutex);
    m_fileList = files;
    start(QThread::LowPriority);
}

void ThreadVideoRepair::GetRefFileList(QString path)
{
    m_RefNewList = path;
    if (bAutoRepair) {
        m_RefNewList.clear();
        bAddReferenceBtnClicked = false;
    }
}

void ThreadVideoRepair::run()
{
    QMutexLocker lock(&m_mutex);
    bProcessRunning = true;
    if (bStopFlag) {
        emit ProcessAborted();
    } else {
        OnRepair();
        if (bStopFlag)
            emit ProcessAborted();
        else
            emit RepairFinish();
    }
    CloseStreams();
    bStopFlag = false;
    bProcessRunning = false;
}

void ThreadVideoRepair::OnRepair()
{
    if (bStopFlag)
        return;
    RepairFiles(m_fileList, m_RefNewList);
}

void ThreadVideoRepair::CloseStreams()
{
    for (FILE** stream : {&fpDamaged, &fpReference, &fpScanLog, &fpRepaired}) {
        if (*stream) {
            fclose(*stream);
            *stream = nullptr;
        }
    }
    m_damaged.reset(nullptr, 0);
    m_reference.reset(nullptr, 0);
}

void ThreadVideoRepair::ResetFileState()
{
    strOutputPath.clear();
    bJpegCodec = bProResCodec = bHevcCodec = bTwosCodec = false;
    bVideoTrak = bSoundTrak = m_bSoundTrack = false;
    bAviReference = bMpegReference = bMkvReference = false;
    bAudFramed = bStepAudio = bStepNal = bSkipped16 = false;
    TimeScaleVideo = VFrameWidth = VFrameHeight = samplePerDuration = 0;
    TimeScaleSound = samplePerDurationSound = 0;
    pVideoStsd.clear();
    pSoundStsd.clear();
    dwVideoStsdSize = dwSoundStsdSize = 0;
    bCttsPattern = false;
    dwCttsEntryCount = dwCttsCount1 = dwCttsCount2 = dwCttsCount3 = dwCttsOffset1 = 0;
    dwCttsOffset2 = dwCttsOffset3 = 0;
    dwTrakStart = dwHeaderScanStart = 0;
    dwOffset = dwRefCountdown = dwMdatSize = dwMoovOffset = 0;
    dwAtomSize = dwMoovSize = 0;
    dwFtypSize = dwSampleLength = 0;
    dwSampleStart = dwAudioStart = 0;
    dwAudioLength = 0;
    m_nRunVideoFrames = m_nVideoFrameCount = m_nVideoChunkCount = m_nAudioFrameCount = 0;
    m_listVideoChunkSamples.clear();
    m_listAudioChunkSamples.clear();
    m_cttsPattern.clear();
    m_nCttsEntriesPos = m_nElstMediaTimePos = 0;
    m_videoChunkOffsets.clear();
    m_audioChunkOffsets.clear();
    m_audioChunkBytes.clear();
    m_nMediaDataStart = 0;
    m_nVideoTrakSize = m_nMoovSize = 0;
    m_copiedRecords.clear();
    m_asfObjects = AsfObjects();
    m_BBdata.clear();
    m_B3data.clear();
    m_dimension.clear();
    m_mkvInfo = m_mkvTracks = m_mkvTail = MkvPiece();
    m_nMkvClusterBytes = 0;
    m_nMkvDuration = 0;
    m_aviStreams = AviStreams();
    totalframe = totalAudioPacket = 0;
    totalAudioSize = movi_size = 0;
    m_pIndexFile.reset();
    strReferencePath.clear();
    m_tables = MovieTables();
    m_bTablesOfReference = false;
    m_nTablesDataStart = 0;
    m_nTableVideoSamples = m_nTableSoundSamples = 0;
    m_bRebuiltWhole = false;
    m_nSoundMediaStart = 0;
    m_nSoundMs = -1;
    m_nPcmChunkFrame = 0;
    m_silentSample.clear();
    m_nSilentSamples = 0;
    m_bSilenceWritten = false;
    m_dLastPictureLonger = 0;
    m_bDataCut = false;
}

bool ThreadVideoRepair::PrepareRepairedDir(const QString& sourcePath)
{
    strRepairedDir = RepairedFolderOf(sourcePath);
    strLogPath = strRepairedDir + "/logFile.txt";
    return QDir().mkpath(strRepairedDir) && QFileInfo(strRepairedDir).isWritable();
}

FILE* ThreadVideoRepair::OpenOutput(const QString& path)
{
    // Never truncate a file the batch reads from, however it is reached.
    if (sameFile(path, strFilePath) || (path != strLogPath && sameFile(path, strLogPath))
        || sameFile(path, strReferencePath))
        return nullptr;
    return fopen(QFile::encodeName(path).constData(), "w+b");
}

namespace {
// "Repaired" folder -> the scan log this program made there, for every
// repair thread of the program.
QMutex scanLogsLock;
QHash<QString, QString> scanLogs;
} // namespace

FILE* ThreadVideoRepair::OpenScanLog()
{
    // A file of the log's name that this program did not make is left as it
    // is: the log takes a free name beside it and goes with the outputs.
    QMutexLocker lock(&scanLogsLock);
    const QString own = scanLogs.value(strRepairedDir);
    if (!own.isEmpty() && QFileInfo(own).isFile() && !QFileInfo(own).isSymLink()) {
        strLogPath = own;
        return OpenOutput(strLogPath);
    }
    QString created;
    const int fd = FreeNames::CreateFree(strRepairedDir + "/logFile.txt", &created);
    if (fd < 0)
        return nullptr;
    FILE* log = ::fdopen(fd, "w+b");
    if (!log) {
        ::close(fd);
        QFile::remove(created);
        return nullptr;
    }
    strLogPath = created;
    scanLogs.insert(strRepairedDir, created);
    if (QFileInfo(created).fileName() != QLatin1String("logFile.txt"))
        strDeletedList.append(created);
    return log;
}

FILE* ThreadVideoRepair::CreateOutput(QString& path)
{
    // Outputs of one name (two sources of one name in a chosen folder, or a
    // file left there earlier) each keep their own file.
    QString created;
    const int fd = FreeNames::CreateFree(path, &created);
    if (fd < 0)
        return nullptr;
    FILE* out = ::fdopen(fd, "w+b");
    if (!out) {
        ::close(fd);
        QFile::remove(created);
        return nullptr;
    }
    path = created;
    strOutputPath = created;
    strDeletedList.append(created);
    emit OutputNamed(created);
    return out;
}

void ThreadVideoRepair::ReportNotRepaired(bool aviFamily)
{
    if (aviFamily)
        emit WriteAVIFileStatus(false, strFileName);
    else
        emit WriteStatus(false, m_bSecondStatus, strFileName);
}

bool ThreadVideoRepair::OutputDecodes(bool written)
{
    if (!written || strOutputPath.isEmpty() || bStopFlag)
        return written;
    const DecodedFrames decoded = decodeAllFrames(strOutputPath, [] { return bool(bStopFlag); });
    if (bStopFlag)
        return false;
    // Nothing the file's own header lists is known apart from what decodes:
    // the pictures decoded are those written.
    emit TracksRecovered(strFileName, 0, decoded.soundMs, decoded.soundStreams > 0, false);
    emit FramesDecoded(strFileName, decoded.wholeFrames(), unsigned(qMax(decoded.frames, 0)), decoded.errorFree);
    if (decoded.frames != 0)
        return true;
    QFile::remove(strOutputPath);
    strDeletedList.removeAll(strOutputPath);
    return false;
}

bool ThreadVideoRepair::OpenContainerReference(const QString& referencePath)
{
    strReferencePath = referencePath;
    fpReference = fopen(QFile::encodeName(referencePath).constData(), "rb");
    if (!fpReference)
        return false;
    oriRefFileSize = dwRefCountdown = fileSize(fpReference);
    m_reference.reset(fpReference, dwRefCountdown);
    return true;
}

void ThreadVideoRepair::RepairAviFamilyFile(void (ThreadVideoRepair::*entry)(QString), bool& referenceMark,
                                            const QString& referencePath)
{
    // The AVI entry shows its own progress bar and file name.
    const bool avi = entry == &ThreadVideoRepair::ScanAVIHeader;
    if (!avi) {
        emit ShowProgressBar();
        emit FileNamelabel(strFileName);
    }
    if (bStopFlag)
        return;
    if (!fpDamaged) {
        // A file that cannot be read is reported, not passed over.
        if (avi) {
            emit ShowProgressBar();
            emit FileNamelabel(strFileName);
        }
        ReportNotRepaired(true);
        return;
    }
    // A sample that cannot be read leaves the damaged file's own headers to
    // repair it with, as when no sample was given.
    const bool withReference = !referencePath.isEmpty() && OpenContainerReference(referencePath);
    if (!withReference)
        strReferencePath.clear();
    referenceMark = withReference;
    (this->*entry)(strFileName);
}

void ThreadVideoRepair::RepairFiles(QStringList files, QString referencePath)
{
    m_bSecondStatus = false;
    bAviReference = bMpegReference = bMkvReference = false;
    strFileName.clear();
    strFilePath.clear();
    emit OverAllProgressValue(0, 0);
    if (bAutoRepair) {
        m_RefNewList.clear();
        referencePath.clear();
        bAddReferenceBtnClicked = false;
    }
    const unsigned n = unsigned(files.size());
    if (bAddReferenceBtnClicked)
        emit disableAddReferenceBtn();
    emit ShowOverAllProgressBar();
    emit OverAllProgressBarMax(n);

    for (unsigned i = 0; i < n && !bStopFlag; ++i) {
        const QString path = files[int(i)];
        ResetFileState();
        m_nScanLogKey = scanLogKey();
        const QFileInfo info(path);
        strFileName = info.fileName();
        strFilePath = info.filePath();
        const QString suffix = info.suffix();
        const Container container = containerOf(suffix);
        const bool aviFamily = container == Container::Avi || container == Container::Matroska ||
                               container == Container::MpegPs;
        const bool dirReady = PrepareRepairedDir(path);

        fpDamaged = fopen(QFile::encodeName(path).constData(), "rb");
        const QString fileReference = bAddReferenceBtnClicked ? referencePath : QString();
        bHeaderFound = false;
        dwFileSize = dwScanEnd = fileSize(fpDamaged);
        m_damaged.reset(fpDamaged, dwScanEnd);
        b3gpFile = suffix.compare(QLatin1String("3gp"), Qt::CaseInsensitive) == 0 ||
                   suffix.compare(QLatin1String("3g2"), Qt::CaseInsensitive) == 0;
        if (!bStopFlag)
            emit WriteProcessingStatus(strFileName);

        if (!dirReady || !(fpScanLog = OpenScanLog())) {
            // A read-only card or a full disk: this file cannot be repaired.
            emit ShowProgressBar();
            emit FileNamelabel(strFileName);
            ReportNotRepaired(aviFamily);
        } else {
            switch (container) {
            case Container::QuickTime:
                RepairQuickTimeFile(fileReference);
                break;
            case Container::Mts:
                emit ShowProgressBar();
                emit FileNamelabel(strFileName);
                if (fpDamaged && !bStopFlag) {
                    RepairMtsFile();
                    if (!bStopFlag)
                        emit WriteStatus(OutputDecodes(bHeaderFound), m_bSecondStatus, strFileName);
                } else if (!bStopFlag) {
                    // A stream that cannot be read is reported, not passed over.
                    emit WriteStatus(false, m_bSecondStatus, strFileName);
                }
                break;
            case Container::Asf:
                RepairAsfFile(fileReference);
                break;
            case Container::Flv:
                if (!bStopFlag) {
                    emit ShowProgressBar();
                    emit FileNamelabel(strFileName);
                    ScanAndWriteFLVFiles(strFileName);
                }
                break;
            case Container::Avi:
                RepairAviFamilyFile(&ThreadVideoRepair::ScanAVIHeader, bAviReference, fileReference);
                break;
            case Container::Matroska:
                RepairAviFamilyFile(&ThreadVideoRepair::ScanMkvFiles, bMkvReference, fileReference);
                break;
            case Container::MpegPs:
                RepairAviFamilyFile(&ThreadVideoRepair::ScanMpegFile, bMpegReference, fileReference);
                break;
            }
        }
        if (bStopFlag)
            break;
        CloseStreams();
        const unsigned done = n == 1 ? i : i + 1;
        emit OverAllProgressValue(done, done * 100 / n);
    }
}
