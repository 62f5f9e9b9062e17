// Finding the movie header of a QuickTime/MP4-family file (or of its
// reference), choosing the sample scanner and reporting the outcome.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/DecodedFrames.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace {
constexpr quint64 MiB = 0x100000;
}

void ThreadVideoRepair::RepairQuickTimeFile(const QString& referencePath)
{
    const bool useReference = !referencePath.isEmpty();
    bool opened = false;
    if (useReference) {
        strReferencePath = referencePath;
        fpReference = fopen(QFile::encodeName(referencePath).constData(), "rb");
        if (fpReference) {
            bHeaderFound = false;
            dwOffset = 0;
            fseeko(fpReference, 0, SEEK_END);
            const off_t end = ftello(fpReference);
            oriRefFileSize = dwRefCountdown = end < 0 ? 0 : quint64(end);
            m_reference.reset(fpReference, oriRefFileSize);
            opened = true;
            emit ShowProgressBar();
            emit FileNamelabel(QFileInfo(referencePath).fileName());
            dwMoovSize = 0;
            dwMoovOffset = 0;
            emit SetProgressBarRange(50000);
            LocateHeader(m_reference, true);
        }
    } else if (fpDamaged) {
        opened = true;
        dwOffset = 0;
        emit ShowProgressBar();
        emit FileNamelabel(strFileName);
        emit SetProgressBarRange(50000);
        LocateHeader(m_damaged, false);
        if (bHeaderFound)
            KeepSampleTables(m_damaged, false);
    }
    if (bStopFlag)
        return;

    if (opened && bHeaderFound) {
        if (!strFileName.isEmpty())
            emit FileNamelabel(strFileName);
        if (!ScanByTables() && !ScanByChunkWalk())
            ChooseAndRunScanner();
        if (bStopFlag)
            return;
        if (fpScanLog) {
            fclose(fpScanLog);
            fpScanLog = nullptr;
        }
        WriteDataAndHeader(strLogPath);
        if (bStopFlag)
            return;
        bool repaired = !m_copiedRecords.isEmpty() && m_nVideoFrameCount > 0;
        if (repaired) {
            // Whether the frames written decode is the decoder's to say.
            const QString output = strOutputPath;
            const DecodedFrames decoded = decodeVideoFrames(output, [] { return bool(bStopFlag); });
            if (bStopFlag)
                return;
            SetCompositionOffsets(output, decoded.displayOrder);
            // The clip's own header, or a sample's whose tables were found to
            // describe this very clip, tells how much a whole rebuild holds.
            const bool ownTables = m_tables.usable() && !m_bTablesOfReference;
            const unsigned headerFrames = m_nTableVideoSamples ? m_nTableVideoSamples
                                          : ownTables ? m_tables.tracks[m_tables.videoTrack].sampleCount : 0;
            const bool soundExpected = m_tables.soundTrack >= 0 || dwSoundStsdSize > 0;
            emit TracksRecovered(strFileName, headerFrames, m_bSoundTrack ? m_nSoundMs : -1, soundExpected,
                                 m_bDataCut);
            // A frame the decoder had to patch up is not counted as recovered.
            emit FramesDecoded(strFileName, decoded.wholeFrames(), m_nVideoFrameCount, decoded.errorFree);
            if (decoded.frames == 0) {
                QFile::remove(output);
                strDeletedList.removeAll(output);
                repaired = false;
            }
        }
        emit WriteStatus(repaired, m_bSecondStatus, strFileName);
    } else {
        emit WriteStatus(false, m_bSecondStatus, strFileName);
    }
}

void ThreadVideoRepair::RunHeaderParse(bool reference)
{
    if (reference)
        ScanRefFileHeader();
    else
        ScanHeader();
}

bool ThreadVideoRepair::CheckMovieHeader(SourceWindow& file, quint64 pos, bool reference)
{
    char type[4];
    file.read(pos, type, 4);
    if (std::memcmp(type, "moov", 4) == 0) {
        bHeaderFound = true;
        dwMoovSize = file.be32(pos - 4);
        dwMoovOffset = pos;
        return false;
    }
    if (std::memcmp(type, "mvhd", 4) == 0 && bHeaderFound) {
        dwOffset = pos;
        RunHeaderParse(reference);
        return true;
    }
    return false;
}

void ThreadVideoRepair::LocateHeader(SourceWindow& file, bool reference)
{
    const quint64 size = file.size();

    // Top-level atom walk; every atom moves the cursor forward by its size.
    quint64 cursor = 4;
    while (!bStopFlag && cursor < size) {
        char type[4];
        file.read(cursor, type, 4);
        auto is = [&type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        // An atom ends inside the file or is the last one: a size that runs
        // past the end (or wraps the cursor back) ends the walk.
        const quint64 room = size - (cursor - 4);
        if (is("ftyp") || is("free") || is("meta") || is("wide") || is("uuid")) {
            dwAtomSize = file.be32(cursor - 4);
            if (dwAtomSize < 8 || dwAtomSize >= room)
                break;
            cursor += dwAtomSize;
        } else if (is("mdat")) {
            quint64 atom = file.be32(cursor - 4);
            if (atom == 1)
                atom = file.be64(cursor + 4);
            dwMdatSize = atom;
            if (atom < 8 || atom >= room)
                break;
            cursor += atom;
        } else if (is("moov")) {
            bHeaderFound = true;
            dwMoovSize = file.be32(cursor - 4);
            dwMoovOffset = cursor;
            if (dwMoovSize == 0)
                break;
            const quint64 end = dwMoovOffset + dwMoovSize;
            quint64 next = end;
            for (quint64 p = cursor; p < end && p < size && !bStopFlag; ++p) {
                if (file.isType(p, "mvhd")) {
                    dwOffset = p;
                    RunHeaderParse(reference);
                    emit setProgressvalue(50000);
                    next = qMax(dwOffset, cursor + 1);
                    break;
                }
            }
            cursor = next;
        } else {
            break;
        }
    }
    if (bStopFlag || bHeaderFound)
        return;

    // Search near the end, where a header written last would lie.
    const quint64 tailBack = reference ? 3 * MiB : 4 * MiB;
    quint64 cursor2 = size >= tailBack ? size - tailBack : 0;
    const quint32 range = size < 3 * MiB ? 5000 : 50000;
    emit SetProgressBarRange(range);
    const quint64 limit = reference ? 0x600001 : 0x500001;
    for (quint64 k = 0; k < limit && cursor2 < size && !bStopFlag; ++k, ++cursor2) {
        if (CheckMovieHeader(file, cursor2, reference)) {
            emit setProgressvalue(range);
            return;
        }
        if (k < range)
            emit setProgressvalue(quint32(k));
    }
    if (bStopFlag || bHeaderFound || size <= 3 * MiB)
        return;

    // Then the first megabyte.
    for (quint64 p = 0; p <= MiB && !bStopFlag; ++p) {
        if (CheckMovieHeader(file, p, reference))
            return;
    }
}

void ThreadVideoRepair::ChooseAndRunScanner()
{
    if (bStopFlag)
        return;
    const bool j = bJpegCodec, p = bProResCodec, h = bHevcCodec, t = bTwosCodec;
    // MPEG-4 Part 2 and H.263 pictures are cut at their start codes in an
    // MP4 or QuickTime file as in a 3GP one.
    const bool startCoded = !pVideoStsd.contains("avcC") && !pVideoStsd.contains("hvcC") &&
                            (pVideoStsd.contains("mp4v") || pVideoStsd.contains("s263") || pVideoStsd.contains("h263"));
    if (b3gpFile || startCoded)
        Scan3GPFiles();
    else if (j && !h)
        JpegCodecScan();
    else if (p && !j && !h)
        apc_CodecScan();
    else if (h && !j && !p && !t)
        HevcCodecScan();
    else if (t && !j && !p && !h)
        ScanTwosCodecFile();
    else if (!j && !p && !h && !t)
        ScanAVCCodecFile();
}
