#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

#include <cstdint>

struct tagDriveInfo;

// Copies a sector range of the current drive record into a new image file,
// sector for sector, unreadable sectors as zeros, then appends the image
// trailer. One job per object; the progress window owns it.
class QCreateImageThread : public QThread
{
    Q_OBJECT
public:
    explicit QCreateImageThread(QObject* parent = nullptr);
    // Waits for a running copy to end.
    ~QCreateImageThread() override;

    static constexpr unsigned long kGaugeMaximum = 6695;
    static constexpr unsigned int kBufferBytes = 4 * 1024 * 1024;

    // First and end (not copied) sector as decimal texts.
    void SetInitialSettings(const QString& start, const QString& end);
    // Keeps the destination and starts the copy at low priority with the
    // stop flag cleared; while a copy runs it asks that copy to stop instead.
    void SetDestinationPathSettings(const QString& path);

    void CreateMediaImage(void* drive, const QString& start, const QString& end, const QString& path);
    // Writes the trailer after the body and closes the file; a file whose
    // trailer could not be written whole is removed, as no reader could open it.
    void ShowMediaImage(void* drive);

    uint64_t SectorsWritten() const { return m_nSectorsWritten; }
    // Not one sector of the source could be read: the image holds only zeros.
    bool SourceUnreadable() const { return m_bSourceUnreadable; }

signals:
    void MaximumCreateImageProgress(unsigned long maximum);
    void CreateImageProgressValue(unsigned long value);
    void CreateImageDisplayLable(const QString& name, unsigned long first, unsigned long end, unsigned int stepMB);
    void CreateImageSectorRead(const QString& reading, const QString& processed);
    void CreateBadImageProgressValue();
    void OnCreateImageSuccess();
    void OnCreateImageAbort();
    // The image file could not be created, no sector of the source could be
    // read, or the copy could not be completed for want of space: never
    // reported as success.
    void OnCreateImageFailed();
    void DiskSpaceFullWarning();

protected:
    void run() override;

private:
    // Reads `count` sectors from `sector` into the buffer; what a read does not
    // deliver whole is read again sector by sector, and a sector that still
    // fails stays zero and is counted.
    void ReadChunk(const QString& source, int sourceFd, long long sector, long long count);
    bool WriteChunk(long long count);
    void EmitSectorRead(long long sector, long long end, const char* separator);

    QMutex m_mutex;
    int m_nImageFd = -1;
    unsigned int m_nMultiplier = 1;
    bool m_bDiskFull = false;
    bool m_bCreateFailed = false;
    bool m_bSourceUnreadable = false;
    bool m_bTrailerWritten = false;
    bool m_bBadChunkInStep = false;
    QString m_strDestination;
    QString m_strStartSector;
    QString m_strEndSector;
    uint64_t m_nSectorsWritten = 0;
    uint64_t m_nSectorsAsked = 0;
    long long m_nChunkSectors = 0;
    unsigned long m_nProgress = 0;
    unsigned char* m_pBuffer = nullptr;
};
