#pragma once
// The video repair thread: repairs a batch of damaged videos one after the
// other, writes each repaired copy into a "Repaired" folder and reports every
// step to the window through queued signals.
#include "videorepair/engine/SampleTables.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/SourceWindow.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <QWaitCondition>
#include <cstdio>
#include <memory>

class QTemporaryFile;
enum class NalCodec;

// Header objects of an ASF file kept for its rebuilt header.
struct AsfObjects {
    QByteArray fileProperties;
    QByteArray extendedContent;
    QByteArray videoStream;
    QByteArray audioStream;
    QByteArray codecList;
    QByteArray contentDescription;
    QByteArray dataHead; // file id, packet count and reserved bytes of the data object
};

// Stream-list pieces of an AVI file found by a header scan (positions in the
// scanned file).
struct AviStreams {
    bool videoAccepted = false;
    bool audioAccepted = false;
    // The numbers in the chunk identifiers: the place of the stream's list
    // among the stream lists.
    quint32 videoNumber = 0;
    quint32 audioNumber = 1;
    quint64 videoList = 0; // the "strl" of the video stream
    quint32 videoStrhSize = 0;
    quint32 vidStrfSize = 0;
    quint64 audioList = 0;
    quint32 audioStrhSize = 0;
    quint32 audStrfSize = 0;
};

// A sample placed in the media data, before it is logged.
struct PlacedSample {
    bool video;
    quint64 offset;
    quint64 size;
};

class ThreadVideoRepair : public QThread {
    Q_OBJECT
public:
    explicit ThreadVideoRepair(QObject* parent = nullptr);
    ~ThreadVideoRepair() override;

    void SetInitialSettings(QStringList files, bool);
    void GetRefFileList(QString path);

signals:
    void RepairFinish();
    void disableAddReferenceBtn();
    void ProcessAborted();
    void FileNamelabel(QString);
    void WriteProcessingStatus(QString);
    void WriteStatus(bool, bool, QString);
    // The path a repaired output of the current file was created under.
    void OutputNamed(QString);
    // Before the status of a QuickTime-family file: frames a decoder got out
    // of the written file (-1: no decoder ran), video samples written, and
    // whether the decoder reported nothing.
    void FramesDecoded(QString, int, unsigned int, bool);
    // Beside it: the video frames the file's own header lists (0 when it
    // lists none or was not used), the milliseconds of sound written (-1:
    // none), whether the header had a sound track to recover, and whether
    // the clip's data was found to end before the clip did (cut short).
    void TracksRecovered(QString, unsigned int, int, bool, bool);
    void ShowProgressBar();
    void SetProgressBarRange(unsigned int);
    void setProgressvalue(unsigned int);
    void ShowOverAllProgressBar();
    void OverAllProgressBarMax(unsigned int);
    void OverAllProgressValue(unsigned int, unsigned int);
    void WriteAVIFileStatus(bool, QString);
    void Info(QString);
    void DestInfo(QString);
    void MaxProgress(unsigned long long);
    void ProgressValue(unsigned long long);

protected:
    void run() override;

private:
    // Driver
    void OnRepair();
    void RepairFiles(QStringList files, QString referencePath);
    void ResetFileState();
    bool PrepareRepairedDir(const QString& sourcePath);
    FILE* OpenOutput(const QString& path);
    // A repaired output under the first free name for `path`, created new:
    // `path` becomes the name written.
    FILE* CreateOutput(QString& path);
    // The scan log in the current "Repaired" folder: the one this program made
    // there, else a new one under a free name. Sets strLogPath.
    FILE* OpenScanLog();
    void CloseStreams();

    // QuickTime/MP4 family
    void RepairQuickTimeFile(const QString& referencePath);
    void LocateHeader(SourceWindow& file, bool reference);
    bool CheckMovieHeader(SourceWindow& file, quint64 pos, bool reference);
    void RunHeaderParse(bool reference);
    void ScanHeader();
    void ScanRefFileHeader();
    void ParseMovieHeader(SourceWindow& file, bool reference);
    void ChooseAndRunScanner();
    quint64 MediaDataStart(SourceWindow& file);
    void KeepSampleTables(SourceWindow& file, bool reference);
    int VideoSampleFits(quint64 offset, quint64 size);
    bool ScanByTables();
    void LogPlaced(QVector<PlacedSample>& placed, quint32 videoSamples, quint32 soundSamples, bool whole,
                   quint32 pcmFrame);
    bool ScanByChunkWalk();
    bool StartCodedPictureAt(quint64 at, bool mpeg4);
    quint64 NextStartCodedPicture(quint64 from, quint64 end, bool mpeg4);
    quint64 AccessUnitAt(quint64 at, quint64 end, NalCodec codec, int lengthSize, quint64 largestUnit);
    void ScanAVCCodecFile();
    bool DelimitedUnitsFrom(quint64 from, quint64 last);
    bool AvcAudioStart(const unsigned char* b) const;
    void AvcAudioRun(ScanLogWriter& log, quint32& progress, bool videoLogged);
    quint64 NextDelimiter(quint64 from);
    void ScanOtherCodec();
    void ScanOtherCodecPcm();
    bool PcmModeUnitAt(quint64 at, int lengthSize, quint64* next);
    bool PcmModeFollower(quint64 at, int lengthSize);
    quint64 PcmSoundPieceEnd(quint64 start, int lengthSize);
    void JpegCodecScan();
    void apc_CodecScan();
    void Scan3GPFiles();
    quint64 FrameEndAt(quint64 from);
    // The length of the speech frames of the sample's AMR track, 0 when it does not tell.
    quint64 SampleSpeechFrameLength() const;
    void HevcCodecScan();
    bool EndsTheData(quint64 next);
    bool WholeAccessUnitBefore(quint64 next, NalCodec codec, int lengthSize);
    quint32 MovieBoxMet(quint64 at);
    void ScanTwosCodecFile();
    bool FindSeiMarker();
    void ScanAnotherStrings();
    QPair<quint64, quint64> OwnMovieBox();
    void WriteDataAndHeader(QString logPath);
    void WriteVideoTrak();
    void SetCompositionOffsets(const QString& output, const QVector<quint64>& displayOrder);
    QVector<quint64> VideoSamplePositions();
    void WriteSoundTrak();
    void CountChunks();
    quint32 PcmBytesPerFrame() const;
    quint32 UncompressedBytesPerFrame() const; // 0 when the sound is compressed
    QByteArray SilentSoundSample(quint32 pcmFrame) const; // empty when none can be made
    // The fewest bytes a run of PCM sound between two pictures holds.
    quint64 SmallestSoundChunk() const;

    // Output helpers
    void PutBytes(const QByteArray& bytes);
    void PutBE32(quint32 value);
    void PutBE64(quint64 value);
    void PatchBE32(quint64 pos, quint32 value);
    void PatchBE64(quint64 pos, quint64 value);

    void ReportNotRepaired(bool aviFamily);
    // Whether a written output of a container other than the QuickTime
    // family holds pictures a decoder gets out of it; tells the row what
    // came back. An output without one is removed.
    bool OutputDecodes(bool written);

    // Other containers
    void ScanAndWriteFLVFiles(QString fileName);
    void RepairMtsFile();
    void RepairAsfFile(const QString& referencePath);
    void Asfwmvfileheader(SourceWindow& file);
    void AsfwmvfileData(QString repairedFolder);
    void PatchLE(quint64 pos, const QByteArray& bytes);
    bool OpenContainerReference(const QString& referencePath);
    void RepairAviFamilyFile(void (ThreadVideoRepair::*entry)(QString), bool& referenceMark,
                             const QString& referencePath);
    bool StartOutput(QString& path);
    bool FinishOutput(const QString& path, bool keep);
    void copy512by512(SourceWindow& source, quint64 length, quint64 offset);
    void ScanMpegFile(QString fileName);
    void ScanMpegHeader(bool pesFound, SourceWindow& stream);
    bool WriteMpegFile(bool programStream);
    void ScanMkvFiles(QString fileName);
    void ScanMkv_hdr(SourceWindow& stream);
    bool AcceptMkvInfo(SourceWindow& stream, quint64 at);
    void ScanMkv_data();
    bool WriteMkv(SourceWindow& header);
    void ScanAVIHeader(QString fileName);
    void ScanAviStreams(SourceWindow& file, quint64 window, bool progress);
    void ScanAviDivxData();
    bool WriteAviDivxData(bool withAudio, SourceWindow& header);

    QStringList m_fileList;
    QMutex m_mutex;
    QWaitCondition m_condition;

    FILE* fpDamaged = nullptr;
    FILE* fpReference = nullptr;
    FILE* fpScanLog = nullptr;
    FILE* fpRepaired = nullptr;
    SourceWindow m_damaged;
    SourceWindow m_reference;

    quint64 m_nScanLogKey = 0;
    quint64 dwOffset = 0;
    quint64 dwScanEnd = 0;
    quint64 dwRefCountdown = 0;
    quint32 dwAtomSize = 0;
    quint64 dwMdatSize = 0;
    quint32 dwMoovSize = 0;
    quint64 dwMoovOffset = 0;
    quint64 dwTrakOffset = 0;
    quint64 dwMvhdTimeScalePos = 0;
    quint64 dwMvhdDurationPos = 0;
    quint32 dwFtypSize = 0;
    quint32 dwSampleLength = 0;
    QString strRepairedDir;
    QString strOutputPath; // the repaired output of the current file, once created
    QString strLogPath;
    QString strFileName;
    QString strFilePath;
    QString strReferencePath;

    bool bJpegCodec = false;
    bool bProResCodec = false;
    bool bHevcCodec = false;
    bool bTwosCodec = false;
    bool bVideoTrak = false;
    bool bSoundTrak = false;
    bool bAviReference = false;
    bool bMpegReference = false;
    bool bMkvReference = false;
    bool m_bSecondStatus = false;
    bool bAudFramed = false;
    bool bStepAudio = false;
    bool bStepNal = false;
    bool bSkipped16 = false;
    bool m_bSoundTrack = false;

    // Header parse results
    QByteArray pVideoStsd;
    quint32 dwVideoStsdSize = 0;
    QByteArray pSoundStsd;
    quint32 dwSoundStsdSize = 0;
    bool bCttsPattern = false;
    quint32 dwCttsEntryCount = 0;
    quint32 dwCttsCount1 = 0, dwCttsCount2 = 0, dwCttsCount3 = 0;
    quint32 dwCttsOffset1 = 0;
    quint64 dwCttsOffset2 = 0, dwCttsOffset3 = 0;
    quint64 dwTrakStart = 0;
    quint64 dwHeaderScanStart = 0;

    // The sample tables of the clip's own movie box or of the sample clip's,
    // and where that file's media data starts.
    MovieTables m_tables;
    bool m_bTablesOfReference = false;
    quint64 m_nTablesDataStart = 0;
    quint32 m_nTableVideoSamples = 0; // samples the tables list, 0 when no tables placed them
    quint32 m_nTableSoundSamples = 0;
    bool m_bRebuiltWhole = false;     // every sample the tables list was placed
    quint64 m_nSoundMediaStart = 0;   // the sound's encoder delay, in its own time scale
    int m_nSoundMs = -1;              // sound written, in milliseconds; -1 when none
    bool m_bDataCut = false;          // the media data ends before its box says, or was damaged inside
    quint32 m_nPcmChunkFrame = 0;     // PCM logged as whole chunks of frames this size, 0 otherwise
    // Silence after the logged sound, where the data was cut before the
    // sound of its last pictures: one silent sound sample and how many.
    QByteArray m_silentSample;
    quint32 m_nSilentSamples = 0;
    bool m_bSilenceWritten = false;
    double m_dLastPictureLonger = 0; // seconds the last picture is shown longer, to end with the sound

    // Scanner state
    quint64 dwSampleStart = 0;
    quint64 dwAudioStart = 0;
    quint32 dwAudioLength = 0;

    // Track writers
    quint32 m_nRunVideoFrames = 0;
    quint32 m_nVideoFrameCount = 0;
    quint32 m_nVideoChunkCount = 0;
    quint32 m_nAudioFrameCount = 0;
    QList<int> m_listVideoChunkSamples;
    // The composition offsets of the header's pattern, one per video sample,
    // and where the written file holds its ctts entries and edit start.
    QVector<quint32> m_cttsPattern;
    quint64 m_nCttsEntriesPos = 0;
    quint64 m_nElstMediaTimePos = 0;
    QList<int> m_listAudioChunkSamples;
    quint64 m_nMediaDataStart = 0;
    quint32 m_nVideoTrakSize = 0;
    quint32 m_nMoovSize = 0;
    // The log's records WriteDataAndHeader copied into the media data, in
    // log order: the sample tables are written from them, not from the log
    // unscrambled once more for each table.
    QVector<ScanLogRecord> m_copiedRecords;
    AsfObjects m_asfObjects;
    quint64 m_nDelimiterFrom = 1;
    quint64 m_nDelimiterAt = 0;
    QVector<quint64> m_videoChunkOffsets;
    QVector<quint64> m_audioChunkOffsets;
    QVector<quint64> m_audioChunkBytes;
    quint64 m_nFilePos = 0;
    bool m_bWriteFailed = false;

    // MPEG: the accepted system-header fields, sequence header and frame size.
    QByteArray m_BBdata;
    QByteArray m_B3data;
    QByteArray m_dimension;

    // Matroska: the Info data before and after its Duration, and Tracks.
    struct MkvPiece {
        quint64 start = 0;
        quint64 length = 0;
        quint64 secondStart = 0;
        quint64 secondLength = 0;
    };
    MkvPiece m_mkvInfo;
    MkvPiece m_mkvTracks;
    MkvPiece m_mkvTail; // the whole blocks of a cluster cut by the end of the data
    quint64 m_nMkvClusterBytes = 0;
    quint32 m_nMkvDuration = 0;

    // AVI: where the stream headers lie in the scanned file, and the chunks found.
    AviStreams m_aviStreams;
    quint32 totalframe = 0;
    quint32 totalAudioPacket = 0;
    quint64 totalAudioSize = 0; // bytes of sound data in the chunks found
    quint64 movi_size = 0;
    std::unique_ptr<QTemporaryFile> m_pIndexFile; // the new index, one entry per chunk
};
