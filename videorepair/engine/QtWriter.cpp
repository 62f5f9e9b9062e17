// Writing the repaired QuickTime/MP4 file: file type, the logged samples in
// a new media-data box, and the head of a new movie header.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AtomBytes.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QFile>

namespace {
constexpr quint32 LargestCopiedFtyp = 49;
constexpr quint64 LargeFile = 150ull * 1024 * 1024;
constexpr quint32 CopyBlock = 1 << 20;
}

// Writes at dwOffset, which callers may move freely. m_nFilePos remembers where the file really
// stands, so a seek happens only after a jump. A failure is noted in m_bWriteFailed and stays
// noted while dwOffset still advances; callers check the flag instead of each call.
void ThreadVideoRepair::PutBytes(const QByteArray& bytes)
{
    if (!fpRepaired)
        return;
    if (m_nFilePos != dwOffset && fseeko(fpRepaired, off_t(dwOffset), SEEK_SET) != 0)
        m_bWriteFailed = true;
    if (fwrite(bytes.constData(), 1, size_t(bytes.size()), fpRepaired) != size_t(bytes.size()))
        m_bWriteFailed = true;
    dwOffset += quint64(bytes.size());
    m_nFilePos = dwOffset;
}

void ThreadVideoRepair::PutBE32(quint32 value)
{
    PutBytes(AtomBytes().u32(value).data());
}

void ThreadVideoRepair::PutBE64(quint64 value)
{
    PutBytes(AtomBytes().u64(value).data());
}

// Overwrites a field written earlier and puts dwOffset back. Patching four bytes at 40 while
// dwOffset is 1000 leaves the file at 44, and the next PutBytes notices the difference and seeks
// to 1000.
void ThreadVideoRepair::PatchBE32(quint64 pos, quint32 value)
{
    const quint64 keep = dwOffset;
    dwOffset = pos;
    PutBE32(value);
    dwOffset = keep;
}

void ThreadVideoRepair::PatchBE64(quint64 pos, quint64 value)
{
    const quint64 keep = dwOffset;
    dwOffset = pos;
    PutBE64(value);
    dwOffset = keep;
}

void ThreadVideoRepair::WriteDataAndHeader(QString logPath)
{
    // Cleared before the output is created, because RepairQuickTimeFile judges success by
    // m_copiedRecords and m_nVideoFrameCount even if this method returns early.
    dwMdatSize = 0;
    dwOffset = 0;
    m_nRunVideoFrames = m_nVideoFrameCount = m_nVideoChunkCount = 0;
    m_copiedRecords.clear();
    m_bSoundTrack = false;
    m_bWriteFailed = false;
    m_nFilePos = 0;

    QString outputPath = strRepairedDir + "/" + strFileName;
    fpRepaired = CreateOutput(outputPath);
    if (!fpRepaired)
        return;

    // File type: the damaged file's own box when it is a small one.
    dwFtypSize = 0;
    if (m_damaged.isType(4, "ftyp")) {
        const quint32 size = m_damaged.be32(0);
        if (size >= 8 && size <= LargestCopiedFtyp) {
            QByteArray ftyp(int(size), '\0');
            m_damaged.read(0, ftyp.data(), int(size));
            PutBytes(ftyp);
            dwFtypSize = size;
        }
    }
    // The substitute is 32 bytes long: four fields of four bytes, a compatible brand and 12 zeros.
    // dwFtypSize must match what was written, since the later positions are counted from it.
    if (dwFtypSize == 0) {
        PutBytes(AtomBytes().u32(32).type("ftyp").type("qt  ").u32(0x20050300)
                     .type("qt  ").zeros(12).data());
        dwFtypSize = 32;
    }
    const quint64 mdatStart = dwFtypSize;
    // Size 1 means that the real length follows the type as 64 bits, so the data may exceed 4 GiB.
    // It is zero until the samples are counted and is patched at +8.
    PutBytes(AtomBytes().u32(1).type("mdat").u64(0).data());

    if (dwScanEnd > LargeFile)
        emit SetProgressBarRange(500000);
    ScanLogReader reader(logPath, m_nScanLogKey, dwScanEnd);
    ScanLogRecord record;
    QByteArray block;
    while (!bStopFlag && !m_bWriteFailed && reader.next(record)) {
        // Copied in blocks: a sample size comes from the scan, not from memory limits.
        quint64 left = record.size;
        quint64 from = record.offset;
        while (left > 0) {
            // A sample of 2.5 MiB goes out as two full blocks and one of half a MiB.
            const int take = int(qMin<quint64>(left, CopyBlock));
            block.resize(take);
            m_damaged.read(from, block.data(), take);
            PutBytes(block);
            from += quint64(take);
            left -= quint64(take);
        }
        dwSampleLength = record.size;
        dwMdatSize += record.size;
        // The records are kept in the order in which their bytes lie in the new file, end to end
        // after the 16-byte mdat header.
        m_copiedRecords.append(record);
        if (!record.video)
            m_bSoundTrack = true;
        emit setProgressvalue(dwScanEnd > LargeFile ? quint32(dwMdatSize * 500000 / dwScanEnd)
                                                    : quint32(dwMdatSize));
    }

    m_bSilenceWritten = false;
    // Silence is added only behind real sound; without a sound track no table would describe these
    // bytes.
    if (!bStopFlag && !m_bWriteFailed && m_bSoundTrack && m_nSilentSamples > 0 && !m_silentSample.isEmpty()) {
        // The silence that ends the sound with the last pictures.
        const QByteArray silence = m_silentSample.repeated(int(m_nSilentSamples));
        PutBytes(silence);
        dwMdatSize += quint64(silence.size());
        m_bSilenceWritten = !m_bWriteFailed;
    }

    // The box size includes its own 16 header bytes. With a 32-byte ftyp and 1000 bytes of
    // samples, 1016 is patched in at 40 and the movie header starts at 1048.
    PatchBE64(mdatStart + 8, dwMdatSize + 16);
    dwMoovOffset = mdatStart + 16 + dwMdatSize;
    dwOffset = dwMoovOffset;
    PutBytes(AtomBytes().u32(0).type("moov").data());

    const quint64 mvhd = dwOffset;
    PutBytes(AtomBytes().u32(108).type("mvhd").u32(0).u32(0).u32(0).u32(0).u32(0)
                 .u32(0x00010000).u16(0x0100).zeros(10).unityMatrix().zeros(24).u32(2).data());
    // Time scale and duration were just written as zero; these are their places in the file, 20
    // and 24 bytes from the start of the box.
    dwMvhdTimeScalePos = mvhd + 20;
    dwMvhdDurationPos = mvhd + 24;
    dwTrakOffset = dwOffset;

    WriteVideoTrak();
    if (m_bSoundTrack)
        WriteSoundTrak();
    if (fpRepaired) {
        // Buffered bytes may reach the disk only now, so a full disk can first show here.
        if (fflush(fpRepaired) != 0)
            m_bWriteFailed = true;
        fclose(fpRepaired);
        fpRepaired = nullptr;
    }
    // Emptying the list makes RepairQuickTimeFile report the file as not repaired, and leads to
    // its removal just below.
    if (m_bWriteFailed)
        m_copiedRecords.clear();
    if (m_copiedRecords.isEmpty() || m_nVideoFrameCount == 0) {
        // Nothing playable was written: leave no file that looks repaired.
        QFile::remove(outputPath);
        strDeletedList.removeAll(outputPath);
    }
}

// Opens an output and resets the position and failure state that PutBytes relies on; FinishOutput
// is its counterpart.
bool ThreadVideoRepair::StartOutput(QString& path)
{
    fpRepaired = CreateOutput(path);
    if (!fpRepaired)
        return false;
    dwOffset = 0;
    m_nFilePos = 0;
    m_bWriteFailed = false;
    return true;
}

// Returns true only if the writes succeeded and the caller wants the file. Otherwise the file is
// removed and its path is taken off strDeletedList.
bool ThreadVideoRepair::FinishOutput(const QString& path, bool keep)
{
    if (fpRepaired) {
        if (fflush(fpRepaired) != 0)
            m_bWriteFailed = true;
        fclose(fpRepaired);
        fpRepaired = nullptr;
    }
    if (m_bWriteFailed || !keep) {
        QFile::remove(path);
        strDeletedList.removeAll(path);
        return false;
    }
    return true;
}
