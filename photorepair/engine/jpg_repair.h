#pragma once

#include "photorepair/engine/tagMainList.h"
#include "photorepair/heic/HeicState.h"
#include "photorepair/raw/RawPreviewExtractor.h"

#include <QObject>
#include <QString>

#include <cstdio>

class ZuderazTalwickApp;

// The JPEG repair engine: the segment walks that record a damaged photo, and
// the repair jobs that the photo-repair window runs in its repair thread.
// Made for one job or one call; every result lives in the application object.
class jpg_repair : public QObject
{
    Q_OBJECT

public:
    jpg_repair();
    explicit jpg_repair(ZuderazTalwickApp& app);
    ~jpg_repair() override;

    // Repair jobs
    void repairing(QString);
    bool reRepairing(QString path);
    bool ScanRefFile(QString reference, QString damaged);

    // Segment walks
    void TraverseExistingJpgFile(QString, FILE* file, long long start);
    void TraverseTempThumbFile(QString, FILE* file, long long start);
    void TraverseTempThumbFileRaw(QString, FILE* file, long long start);
    void AddList(tagMainList** head, tagMainList** tail, unsigned char*, void* segmentHead,
                 long long offset);
    void AddListRaw(tagMainListRaw** head, tagMainListRaw** tail, unsigned char*,
                    void* segmentHead, long long offset);
    void EmptyMemoryAllocation();
    void EmptyMemoryAllocationRaw();

    static bool ReadDataFromCurrentOffset(FILE* file, long long offset, unsigned char* buffer,
                                          unsigned length);
    static long long GetFileSize(FILE* file);

    // Preview extraction of camera-RAW files: writes the JPEG images the
    // file embeds into the repaired-files folder as "<base>_1.jpg" and on.
    void ScanCR2(QString path);
    void ScanNRW(QString path);
    void ScanARW(QString path);
    void ScanNEF(QString path);
    void ScanSR2(QString path);
    void ScanSRF(QString path);
    void ScanTIFF(QString path);
    void ScanCRW(QString path);
    void ScanPEF(QString path);
    void ScanORF(QString path);
    void ScanRAF(QString path);
    void ScanRW2(QString path);
    void ScanDNG(QString path);
    void ScanERF(QString path);
    void ScanMRW(QString path);
    void ScanCR3Size(QString path);

    // HEIC repair: the parse of a damaged photo, its new header (from the
    // stored templates or from a sound sample of the same device) and the
    // copy of its surviving tiles behind it, into "HEIC_Repaired".
    bool Heic(QString path);
    // A sound HEIC photo is kept as it is: its copy is the photo's output.
    bool KeepIntactHeic(const QString& path);
    QString writeFileWithoutRef(QString path);
    QString writeFileWithRef(QString damaged, QString sample);
    bool WriteFileData(QString name);
    void HeicRef(QString sample);
    void scanAgainForiLocation(QString damaged);
    // Tile count of the photo, with its category flag set in this engine's
    // own state, for the window to name the kind of sample to bring.
    uint32_t CheckingImageType(QString path);
    const HeicState& HeicFileState() const { return m_Heic; }

signals:
    void JpgSlotCall(QString text);

public slots:
    void jpgSlot(QString text);

private:
    enum class Walk { Photo, Thumb, Raw };

    void MainLoop(FILE* file, long long start, Walk walk);
    void DamagedModeWalk(FILE* file, long long start);
    int CountImageStarts(FILE* file, long long start);
    void ImageDataScan(FILE* file, long long sos, Walk walk);
    void TrailingSearch(FILE* file, long long p);
    void Record(FILE* file, long long offset, Walk walk);
    void AddStrayByte(long long distance);
    void EmptyStrayBytes();

    template <typename Rec>
    void Append(Rec** head, Rec** tail, const unsigned char* segmentHead, long long offset,
                bool raw);
    template <typename Rec>
    void ScanEmbedded(Rec* record, long long from, long long to, uint16_t& counter);
    template <typename Rec>
    void SearchImages(Rec* record, long long from, bool firstOnly, bool skipApps);
    void NoteQuantSlots(long long offset, unsigned length);

    long long FirstOfDqtRun(FILE* source, long long z);
    void WritePreviews(RawPreview::Format format, const QString& path);
    void EnsureRepairedFolder();
    bool Stopped() const;
    QString CreateHeicOutput(const QString& name, const QByteArray& header);

    ZuderazTalwickApp& m_app;
    unsigned char m_bHuffmanOk = 0;
    unsigned char m_bQuantSeen = 0;
    unsigned char m_bSecondImage = 0;
    HeicState m_Heic;
};
