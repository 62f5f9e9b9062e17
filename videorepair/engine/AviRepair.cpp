// Repairing an AVI file: stream headers from the file (or a healthy
// reference), every intact video and audio chunk of the damaged file in a new
// movi list, and a new index.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstring>

namespace {

constexpr quint64 LargeAvi = 5242879;
constexpr quint64 HeaderWindow = 1048576;
constexpr quint32 KeyFrameFlag = 0x10;
constexpr quint32 KeyFrameInterval = 1024;
constexpr quint32 LargestFormat = 1 << 16;
constexpr quint32 SmallestVideoFormat = 40;

bool isFollower(const char* b)
{
    static const char* const followers[] = {"LIST", "JUNK", "strn", "vprp", "IDIT", "indx", "strd", "vedt", "ISFT"};
    for (const char* f : followers) {
        if (std::memcmp(b, f, 4) == 0)
            return true;
    }
    return std::memcmp(b, "\0\0\0\0", 4) == 0;
}

quint32 le32(SourceWindow& file, quint64 at)
{
    unsigned char b[4];
    file.read(at, reinterpret_cast<char*>(b), 4);
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

QByteArray le(quint32 value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char(value >> (8 * i)));
    return out;
}

QByteArray piece(SourceWindow& file, quint64 at, quint32 length)
{
    QByteArray out(int(length), '\0');
    file.read(at, out.data(), int(length));
    return out;
}

QByteArray chunk(const char* fourcc, const QByteArray& data)
{
    return QByteArray(fourcc, 4) + le(quint32(data.size())) + data;
}

QByteArray list(const char* type, const QByteArray& data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}

// The identifier of a data chunk of stream `number`: two decimal digits and
// the kind ("dc", "db" pictures, "wb" sound).
QByteArray streamChunkId(quint32 number, const char* kind)
{
    return QByteArray::number(number / 10 % 10) + QByteArray::number(number % 10) + kind;
}

// The output holds the pictures as stream 0 and the sound as stream 1,
// whatever numbers the source gave them.
QByteArray writtenChunkId(const QByteArray& id, const QByteArray& audioId)
{
    return id == audioId ? QByteArray("01wb") : "00" + id.mid(2);
}

} // namespace

void ThreadVideoRepair::ScanAVIHeader(QString fileName)
{
    emit ShowProgressBar();
    emit FileNamelabel(fileName);
    emit SetProgressBarRange(500000);
    SourceWindow& header = bAviReference ? m_reference : m_damaged;
    const quint64 window = bAviReference ? header.size() / 10
                                         : (dwFileSize > LargeAvi ? HeaderWindow : dwFileSize / 10);
    // The stream headers say which stream holds the pictures and which the
    // sound, in whatever order the writer put them; the chunks carry their
    // stream's number.
    ScanAviStreams(header, window, !bAviReference);
    const AviStreams& s = m_aviStreams;
    const QByteArray audioId = streamChunkId(s.audioNumber, "wb");
    bool hasAudio = false;
    const quint64 limit = dwFileSize / 10;
    for (quint64 p = 0; p < limit && !bStopFlag; ++p) {
        if (m_damaged.isType(p, audioId.constData())) {
            hasAudio = true;
            break;
        }
    }
    emit setProgressvalue(500000);
    const bool found = s.videoAccepted && (!hasAudio || s.audioAccepted);
    bool written = false;
    if (found && !bStopFlag) {
        ScanAviDivxData();
        if (!bStopFlag)
            written = WriteAviDivxData(hasAudio, header);
    }
    if (bAviReference) {
        m_reference.reset(nullptr, 0);
        if (fpReference) {
            fclose(fpReference);
            fpReference = nullptr;
        }
    }
    if (!bStopFlag)
        emit WriteAVIFileStatus(OutputDecodes(written), strFileName);
}

void ThreadVideoRepair::ScanAviStreams(SourceWindow& file, quint64 window, bool progress)
{
    AviStreams& s = m_aviStreams;
    s = AviStreams();
    if (window > file.size())
        return;
    char b[12];
    // Every stream list counts for the numbering, whichever kind it is.
    quint32 streams = 0;
    for (quint64 o = 0; o < window && !bStopFlag; ++o) {
        if (progress && (o & 0xFFF) == 0)
            emit setProgressvalue(500000);
        file.read(o, b, 12);
        if (std::memcmp(b, "strlstrh", 8) != 0)
            continue;
        const quint32 number = streams++;
        quint32 h = 0;
        if (std::memcmp(b + 8, "\x38\0\0\0", 4) == 0)
            h = 56;
        else if (std::memcmp(b + 8, "\x40\0\0\0", 4) == 0)
            h = 64;
        else
            continue;
        const bool video = file.isType(o + 12, "vids");
        const bool audio = file.isType(o + 12, "auds");
        if (video && !s.videoAccepted && file.isType(o + h + 12, "strf")) {
            s.videoNumber = number;
            s.videoList = o;
            s.videoStrhSize = h;
            s.vidStrfSize = le32(file, o + h + 16);
            file.read(o + h + s.vidStrfSize + 20, b, 4);
            s.videoAccepted = s.vidStrfSize <= LargestFormat && isFollower(b);
        } else if (audio && !s.audioAccepted && file.isType(o + h + 12, "strf")) {
            s.audioNumber = number;
            s.audioList = o;
            s.audioStrhSize = h;
            s.audStrfSize = le32(file, o + h + 16);
            file.read(o + h + s.audStrfSize + 20, b, 4);
            s.audioAccepted = s.audStrfSize <= LargestFormat && isFollower(b);
        }
        if (s.videoAccepted && s.audioAccepted)
            break;
    }
}

void ThreadVideoRepair::ScanAviDivxData()
{
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    const quint64 size = dwFileSize;
    emit SetProgressBarRange(quint32(size));
    // The new index waits beside the output under a name no other file has.
    m_pIndexFile = std::make_unique<QTemporaryFile>(strRepairedDir + "/Index-XXXXXX.avi");
    const bool indexOpen = m_pIndexFile->open();
    movi_size = 4;
    totalframe = totalAudioPacket = 0;
    totalAudioSize = 0;
    quint64 next = 4;
    quint64 done = 0;
    char b[4];
    // Chunks start after the movi list's identifier when it is still there:
    // the stream headers name the chunk identifiers too (in their super index).
    quint64 start = 0;
    for (quint64 o = 8; o < qMin(size, HeaderWindow) && !bStopFlag; ++o) {
        if (m_damaged.isType(o, "movi") && m_damaged.isType(o - 8, "LIST")) {
            start = o + 4;
            break;
        }
    }
    const QByteArray audioId = streamChunkId(m_aviStreams.audioNumber, "wb");
    const QByteArray videoIds[] = {streamChunkId(m_aviStreams.videoNumber, "dc"),
                                   streamChunkId(m_aviStreams.videoNumber, "db")};
    for (quint64 o = start; o < size && !bStopFlag;) {
        m_damaged.read(o, b, 4);
        if (std::memcmp(b, "idx1", 4) == 0)
            break;
        const bool audio = std::memcmp(b, audioId.constData(), 4) == 0;
        const bool video = std::memcmp(b, videoIds[0].constData(), 4) == 0 ||
                           std::memcmp(b, videoIds[1].constData(), 4) == 0;
        if (!audio && !video) {
            ++o;
            continue;
        }
        const quint32 s = le32(m_damaged, o + 4);
        const quint64 padded = quint64(s) + 8 + (s & 1);
        // The chunk and its header lie inside the file; sizes 2, 16 and 18
        // are those of other structures that reuse the identifiers.
        if (s >= size / 4 || s == 2 || s == 16 || s == 18 || o + 8 + s > size) {
            ++o;
            continue;
        }
        log.writeRange(o, s);
        done += s;
        emit setProgressvalue(quint32(done));
        if (video)
            ++totalframe;
        const bool key = audio || totalframe % KeyFrameInterval == 1;
        if (indexOpen)
            m_pIndexFile->write(writtenChunkId(QByteArray(b, 4), audioId) + le(key ? KeyFrameFlag : 0) + le(quint32(next)) +
                                le(s));
        next += padded;
        movi_size += padded;
        if (audio) {
            totalAudioSize += s;
            ++totalAudioPacket;
        }
        o += quint64(s) + 1;
    }
    if (indexOpen)
        m_pIndexFile->flush();
}

bool ThreadVideoRepair::WriteAviDivxData(bool withAudio, SourceWindow& header)
{
    const AviStreams& s = m_aviStreams;
    const quint64 v = s.videoList;
    const quint64 vh = v + s.videoStrhSize;
    const QByteArray size = piece(header, vh + 24, 8);

    QByteArray videoStrh = QByteArray("vids", 4) + piece(header, v + 16, 4) + le(0) + le(0) + le(0) +
                           piece(header, v + 32, 12) + le(totalframe) + piece(header, v + 48, 8) + le(0) +
                           le(0) + piece(header, v + 64, 4);
    QByteArray videoList = QByteArray("strl", 4) + chunk("strh", videoStrh);
    if (s.vidStrfSize >= SmallestVideoFormat)
        videoList += chunk("strf", piece(header, vh + 20, 4) + size + piece(header, vh + 32, s.vidStrfSize - 12));
    videoList += chunk("strn", "Video ");

    QByteArray audioList;
    if (withAudio) {
        const quint64 a = s.audioList;
        const quint64 ah = a + s.audioStrhSize;
        // The length counts the stream's samples: blocks of its sample size,
        // or one per chunk where that size is 0 (compressed sound).
        const quint32 sampleSize = le32(header, a + 56);
        const quint64 length = sampleSize ? totalAudioSize / sampleSize : totalAudioPacket;
        const QByteArray audioStrh = QByteArray("auds", 4) + piece(header, a + 16, 28) +
                                     le(quint32(length)) + piece(header, a + 48, 20);
        audioList = QByteArray("strl", 4) + chunk("strh", audioStrh);
        if (s.audStrfSize != 0)
            audioList += chunk("strf", piece(header, ah + 20, s.audStrfSize));
        audioList += chunk("strn", "Audio ");
    }
    const QByteArray avih = le(41666) + le(3241472) + le(0) + le(0x110) + le(totalframe) + le(0) +
                            le(withAudio ? 2 : 1) + le(633600) + size + QByteArray(16, '\0');
    QByteArray hdrl = chunk("avih", avih) + chunk("LIST", videoList);
    if (withAudio)
        hdrl += chunk("LIST", audioList);
    hdrl = list("hdrl", hdrl);

    const quint64 index = 16 * (quint64(totalframe) + totalAudioPacket);
    const quint64 riff = 4 + quint64(hdrl.size()) + 8 + movi_size + 8 + index;
    if (totalframe == 0 || riff > 0xFFFFFFFFull) {
        m_pIndexFile.reset();
        return false;
    }

    QString outputPath = strRepairedDir + "/" + strFileName;
    if (!StartOutput(outputPath)) {
        m_pIndexFile.reset();
        return false;
    }
    PutBytes(QByteArray("RIFF", 4) + le(quint32(riff)) + QByteArray("AVI ", 4) + hdrl);
    const quint64 moviAt = dwOffset;
    PutBytes(QByteArray("LIST", 4) + le(quint32(movi_size)) + QByteArray("movi", 4));

    if (fpScanLog) {
        fclose(fpScanLog);
        fpScanLog = nullptr;
    }
    // Chunks of no bytes (dropped frames) are indexed, so they are copied too.
    ScanLogRangeReader reader(strLogPath, m_nScanLogKey, dwFileSize, true);
    const QByteArray audioId = streamChunkId(s.audioNumber, "wb");
    quint64 offset = 0, length = 0;
    char id[4];
    while (!bStopFlag && !m_bWriteFailed && reader.next(offset, length)) {
        // The chunk under its stream's number here, then its data; the pad
        // byte after an odd size is written as zero.
        m_damaged.read(offset, id, 4);
        PutBytes(writtenChunkId(QByteArray(id, 4), audioId) + le(quint32(length)));
        copy512by512(m_damaged, length, offset + 8);
        if (length & 1)
            PutBytes(QByteArray(1, '\0'));
    }
    // The sizes announced above are those the scan foresaw; a copy cut short
    // or an index that could not be kept writes less, so every size is set
    // again from the bytes that went in.
    PatchLE(moviAt + 4, le(quint32(dwOffset - moviAt - 8)));
    if (m_pIndexFile && m_pIndexFile->isOpen() && m_pIndexFile->seek(0)) {
        const quint64 indexAt = dwOffset;
        PutBytes(QByteArray("idx1", 4) + le(quint32(index)));
        while (!m_pIndexFile->atEnd() && !m_bWriteFailed)
            PutBytes(m_pIndexFile->read(1 << 16));
        PatchLE(indexAt + 4, le(quint32(dwOffset - indexAt - 8)));
    }
    PatchLE(4, le(quint32(dwOffset - 8)));
    m_pIndexFile.reset();
    m_aviStreams = AviStreams();
    return FinishOutput(outputPath, true);
}
