#include "recovery/imaging/QCreateImageThread.h"

#include "platform/disk/DestinationFacts.h"
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/imaging/MediaImageTrailer.h"

#include <QDateTime>
#include <QMutexLocker>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool WriteAll(int fd, const unsigned char* data, size_t bytes)
{
    while (bytes > 0) {
        const ssize_t put = write(fd, data, bytes);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        bytes -= static_cast<size_t>(put);
    }
    return true;
}

} // namespace

QCreateImageThread::QCreateImageThread(QObject* parent) : QThread(parent)
{
}

QCreateImageThread::~QCreateImageThread()
{
    wait();
}

void QCreateImageThread::SetInitialSettings(const QString& start, const QString& end)
{
    QMutexLocker locker(&m_mutex);
    m_strStartSector = start;
    m_strEndSector = end;
}

void QCreateImageThread::SetDestinationPathSettings(const QString& path)
{
    {
        QMutexLocker locker(&m_mutex);
        m_strDestination = path;
    }
    if (isRunning()) {
        pApp.m_bStopProcess = 1;
        return;
    }
    // The stop flag belongs to the copy it was raised for: a stop meant for
    // an earlier copy (or another job) must not cut this one.
    pApp.m_bStopProcess = 0;
    start(QThread::LowPriority);
}

void QCreateImageThread::run()
{
    QMutexLocker locker(&m_mutex);
    pApp.m_bThreadBusy = 1;
    tagDriveInfo* drive = pApp.m_pCurrentDrive;
    m_nMultiplier = drive && drive->dwSectorMultiplier != 0 ? drive->dwSectorMultiplier : 1;
    if (!drive)
        m_bCreateFailed = true;
    else if (!pApp.m_bStopProcess && !m_strDestination.isEmpty()) {
        // Every read of the source is a point where the Stop question holds the copy.
        const JobPause::Job pausable;
        CreateMediaImage(drive, m_strStartSector, m_strEndSector, m_strDestination);
    }
    if (drive)
        ShowMediaImage(drive);
    if (m_bDiskFull)
        emit DiskSpaceFullWarning();
    // Only an image that holds every sector asked for is a success; a stop
    // that came after the last sector was written leaves a whole image.
    const bool whole = m_bTrailerWritten && m_nSectorsWritten == m_nSectorsAsked;
    if (m_bCreateFailed || m_bDiskFull || m_bSourceUnreadable)
        emit OnCreateImageFailed();
    else if (!whole)
        emit OnCreateImageAbort();
    else
        emit OnCreateImageSuccess();
    pApp.m_bStopProcess = 0;
    pApp.m_bThreadBusy = 0;
    m_strStartSector.clear();
    m_strEndSector.clear();
}

void QCreateImageThread::EmitSectorRead(long long sector, long long end, const char* separator)
{
    emit CreateImageSectorRead(tr("Reading Sector ") + QString::number(sector) + tr(separator) + QString::number(end),
                               tr("Processed ") + QString::number(sector / 2048) + tr(" MB of ")
                                   + QString::number(end / 2048) + tr("MB"));
}

void QCreateImageThread::ReadChunk(const QString& source, int sourceFd, long long sector, long long count)
{
    const unsigned int unit = m_nMultiplier * 512u;
    const size_t bytes = static_cast<size_t>(count) * unit;
    m_nChunkSectors = count;
    memset(m_pBuffer, 0, bytes);
    const int got = _ReadDisk(m_nMultiplier, source, sector, m_pBuffer, static_cast<unsigned int>(bytes), sourceFd);
    if (got >= 0 && static_cast<size_t>(got) == bytes)
        return;
    // A short read is as doubtful as a failed one: its missing part would
    // silently become zeros. Every sector is read again on its own.
    memset(m_pBuffer, 0, bytes);
    for (long long i = 0; i < count && !pApp.m_bStopProcess; ++i) {
        unsigned char* place = m_pBuffer + static_cast<size_t>(i) * unit;
        if (_ReadDisk(m_nMultiplier, source, sector + i, place, unit, sourceFd) != static_cast<int>(unit)) {
            memset(place, 0, unit);
            ++pApp.m_nBadSectorCount;
            emit CreateBadImageProgressValue();
        }
    }
    ++m_nProgress;
    m_bBadChunkInStep = true;
}

bool QCreateImageThread::WriteChunk(long long count)
{
    return WriteAll(m_nImageFd, m_pBuffer, static_cast<size_t>(count) * m_nMultiplier * 512u);
}

void QCreateImageThread::CreateMediaImage(void* driveRecord, const QString& start, const QString& end,
                                          const QString& path)
{
    auto* drive = static_cast<tagDriveInfo*>(driveRecord);
    pApp.m_nBadSectorCount = 0;
    const long long first = start.toLongLong();
    const long long last = end.toLongLong();
    const long long total = std::max(0LL, last - first);
    m_nSectorsAsked = static_cast<uint64_t>(total);
    const unsigned int unit = m_nMultiplier * 512u;

    emit MaximumCreateImageProgress(kGaugeMaximum);
    emit CreateImageProgressValue(0);
    m_nProgress = 1;

    const QString source = DevicePathText(drive);
    const long long step = std::max(1LL, (total + static_cast<long long>(kGaugeMaximum) - 1)
                                             / static_cast<long long>(kGaugeMaximum));
    emit CreateImageDisplayLable(Utf16Text(drive->wszDisplayName, drive->dwNameLength, 128),
                                 static_cast<unsigned long>(first), static_cast<unsigned long>(last),
                                 static_cast<unsigned int>(step / 2048));

    // Creating the source file itself (a disk served from an image file) would
    // truncate the source.
    if (!DestinationFacts::SameFile(path, DeviceNames::Resolve(source)))
        m_nImageFd = open(path.toUtf8().constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_nImageFd == -1) {
        m_bCreateFailed = true;
        return;
    }
    const int sourceFd = OpenDisk(source);
    std::vector<unsigned char> buffer(kBufferBytes);
    m_pBuffer = buffer.data();
    const long long chunk = kBufferBytes / unit;
    long long copied = 0;
    while (copied < total && !pApp.m_bStopProcess) {
        m_bBadChunkInStep = false;
        if (total - copied < chunk) {
            const long long rest = total - copied;
            ReadChunk(source, sourceFd, first + copied, rest);
            const bool written = WriteChunk(rest);
            EmitSectorRead(first + copied, last, " of ");
            emit CreateImageProgressValue(kGaugeMaximum);
            if (written)
                copied = total;
            else
                m_bDiskFull = true;
            break;
        }
        const long long stepEnd = std::min(copied + step, total);
        long long position = copied;
        long long lastChunkSector = first + copied;
        while (position < stepEnd) {
            const long long count = std::min(chunk, stepEnd - position);
            lastChunkSector = first + position;
            ReadChunk(source, sourceFd, lastChunkSector, count);
            if (!WriteChunk(count)) {
                m_bDiskFull = true;
                break;
            }
            position += count;
            if (pApp.m_bStopProcess)
                break;
        }
        EmitSectorRead(lastChunkSector, last, " of  ");
        if (!m_bBadChunkInStep)
            emit CreateImageProgressValue(m_nProgress++);
        // The body holds every chunk written whole, also of a step cut short.
        copied = position;
        if (m_bDiskFull)
            break;
    }
    CloseDisk(sourceFd == -1 ? 0 : sourceFd);
    m_pBuffer = nullptr;
    m_nSectorsWritten = static_cast<uint64_t>(copied);
    // A source gone or never readable gives an image of zeros alone: that is
    // no copy of the disk, however many sectors were written.
    m_bSourceUnreadable = copied > 0 && pApp.m_nBadSectorCount >= static_cast<unsigned long long>(copied);
    if (!pApp.m_bStopProcess)
        emit CreateImageProgressValue(kGaugeMaximum - 1);
}

void QCreateImageThread::ShowMediaImage(void* driveRecord)
{
    if (m_nImageFd == -1)
        return;
    const auto* drive = static_cast<const tagDriveInfo*>(driveRecord);
    const tagMediaImageTrailer trailer =
        MakeImageTrailer(*drive, m_nSectorsWritten, pApp.m_nEdition, QDateTime::currentDateTime());
    // The trailer follows the last sector counted; a write cut short by a full
    // disk leaves no partial chunk between them.
    const off_t body = static_cast<off_t>(m_nSectorsWritten * m_nMultiplier * 512u);
    m_bTrailerWritten = ftruncate(m_nImageFd, body) == 0 && lseek(m_nImageFd, body, SEEK_SET) == body
                        && WriteAll(m_nImageFd, reinterpret_cast<const unsigned char*>(&trailer), sizeof trailer);
    if (close(m_nImageFd) != 0)
        m_bTrailerWritten = false;
    m_nImageFd = -1;
    if (!m_bTrailerWritten) {
        unlink(m_strDestination.toUtf8().constData());
        m_bDiskFull = true;
    }
}
