#include "recovery/carving/WholeDiskScan.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

bool Stopped()
{
    return pApp.m_bStopProcess != 0;
}

} // namespace

void WholeDiskScan::SearchPhysicalDiskForKnownFileTypes()
{
    const unsigned int multiplier = m_carver.m_nSectorMultiplier == 0 ? 1 : m_carver.m_nSectorMultiplier;
    const unsigned long long sectorBytes = multiplier * 512ull;
    const long long chunkSectors = multiplier == 1 ? kChunkSectors : kChunkSectors / multiplier;
    // Not zeroed: only the sectors a read filled are tested, the last one
    // with zeros behind its data.
    const std::unique_ptr<unsigned char[]> buffer(
        new (std::nothrow) unsigned char[static_cast<size_t>(chunkSectors) * sectorBytes]);
    if (!buffer)
        return;
    tagExtentInfo extra{};
    const int fd = OpenDisk(pApp.m_strSourcePath);

    pApp.m_nBytesFound = 0;
    pApp.m_nEntriesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nFilesFound = 0;
    m_tree.m_nNextId = 2;
    pApp.m_nPhaseCode = 2;
    m_sink.SetMaxProgressValue(100);
    pApp.m_nProgressCount = 1;
    m_sink.SetProgressValue(1);

    const long long end = m_nStartSector + m_nSectorCount;
    long long position = m_nStartSector;
    // The bar follows every percent read, counted from the first sector of
    // the range: a disk smaller than a few hundred chunks would otherwise sit
    // at 0 % while the tree is being made.
    unsigned long shownPercent = ~0ul;
    while (m_nSectorCount > 0) {
        ++pApp.m_nProgressCount;
        if (Stopped())
            break;
        const auto percent = static_cast<unsigned long>((position - m_nStartSector) * 100 / m_nSectorCount);
        if (percent != shownPercent) {
            shownPercent = percent;
            m_sink.ProcessInfo(QCoreApplication::translate("CDosPartition", "Reading Sector  ")
                               + QString::number(position)
                               + QCoreApplication::translate("CDosPartition", " of  ")
                               + QString::number(m_nSectorCount));
            m_sink.SetProgressValue(percent);
        }

        const auto read = [&](long long at, unsigned char* into, long long count) {
            return m_carver.m_bFromImage
                       ? ReadFromFile(multiplier, at, into, static_cast<unsigned int>(count))
                       : _ReadDisk(multiplier, pApp.m_strSourcePath, at, into,
                                   static_cast<unsigned int>(count * sectorBytes), fd);
        };
        const long long inRange = std::min<long long>(chunkSectors, end - position);
        int got = read(position, buffer.get(), chunkSectors);
        long long readable = got > 0 ? std::min<long long>(inRange, (got + sectorBytes - 1) / sectorBytes) : 0;
        long long next = position + chunkSectors;
        if (got <= 0 && inRange > 1) {
            // A read failed whole, as a file system over a damaged medium
            // fails it: the chunk is read again a sector at a time, so that
            // only the sectors that cannot be read are lost (they are tested
            // as zeros, which hold no signature).
            for (long long k = 0; k < inRange && !Stopped(); ++k) {
                unsigned char* sector = buffer.get() + k * sectorBytes;
                if (read(position + k, sector, 1) < static_cast<int>(sectorBytes)) {
                    std::fill(sector, sector + sectorBytes, 0);
                    ++pApp.m_nBadSectorCount;
                }
            }
            readable = inRange;
            got = static_cast<int>(inRange * sectorBytes);
        } else if (readable < inRange) {
            // A read that stops short is taken up again behind the sector
            // it stopped at: one bad sector costs that sector, not the rest
            // of the chunk with the files in it.
            ++pApp.m_nBadSectorCount;
            next = position + readable + 1;
        }
        // The last sector read in part is tested with zeros behind its data.
        const long long tested = readable * static_cast<long long>(sectorBytes);
        if (readable > 0 && got < tested)
            std::fill(buffer.get() + got, buffer.get() + tested, 0);

        long long i = 0;
        while (i < readable) {
            if (Stopped())
                break;
            tagNTDIR record{};
            extra = tagExtentInfo{};
            record.pCarveExtra = &extra;
            QChar typeName[260] = {};
            bool exact = false;
            int measuring = 0;
            unsigned char* sector = buffer.get() + i * sectorBytes;
            if (!m_carver.CompareFilesList(sector, typeName, fd, &measuring, &record, position + i, 0, &exact)) {
                ++i;
                continue;
            }
            const tagRawHit hit = RawHitOf(record, extra, typeName, position + i);
            m_tree.AddRawFilesAndFoldersForHDD(hit, nullptr, m_carver.m_nRawHitKind);
            if (!exact) {
                ++i;
                continue;
            }
            const long long covered =
                static_cast<long long>((static_cast<unsigned long long>(record.llFileSize) + sectorBytes - 1) / sectorBytes);
            if (i + covered < chunkSectors) {
                i += covered;
            } else {
                next = position + i + covered;
                break;
            }
        }
        // A file found whole may run on past where a short read stopped.
        next = std::max(next, position + i);
        if (Stopped() || next >= end)
            break;
        position = next;
    }

    CloseDisk(fd);
    m_tree.CleanUpTempDirs();
}
