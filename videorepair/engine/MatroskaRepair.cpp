// Repairing a Matroska or WebM file: the segment information and track
// descriptions of the file (or of a healthy reference) before every intact
// cluster of the damaged file, under a new EBML header and seek head.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cstring>

namespace {

constexpr quint64 HeaderWindow = 100000;
constexpr quint32 SegmentId = 0x18538067;
constexpr quint32 InfoId = 0x1549A966;
constexpr quint32 TracksId = 0x1654AE6B;
constexpr quint32 ClusterId = 0x1F43B675;
constexpr quint32 CuesId = 0x1C53BB6B;
constexpr quint32 TagsId = 0x1254C367;
constexpr quint8 VoidId = 0xEC;
constexpr quint32 DurationId = 0x4489;
constexpr quint8 TimecodeId = 0xE7;
constexpr quint64 ClusterHeader = 12; // identifier and an eight-byte size
// A CRC-32 element (identifier BF, size 4) may open any master element.
constexpr quint8 Crc32Id = 0xBF;
constexpr quint64 Crc32Element = 6;
// Segment data before Info: the seek head (35 bytes) and a Void (194 bytes).
constexpr quint32 InfoSeekPosition = 229;

// Identifier and size of the element at a position.
struct Element {
    quint32 id = 0;
    int idLength = 0;
    int sizeLength = 0;
    quint64 size = 0;
    bool unknownSize = false;
    bool valid = false;
    quint64 dataStart(quint64 at) const { return at + quint64(idLength + sizeLength); }
};

int leadingLength(quint8 first, int most)
{
    for (int n = 1; n <= most; ++n) {
        if (first & (0x80 >> (n - 1)))
            return n;
    }
    return 0;
}

Element readElement(SourceWindow& file, quint64 at)
{
    Element e;
    unsigned char b[12];
    file.read(at, reinterpret_cast<char*>(b), 12);
    e.idLength = leadingLength(b[0], 4);
    if (e.idLength == 0)
        return e;
    for (int i = 0; i < e.idLength; ++i)
        e.id = (e.id << 8) | b[i];
    const unsigned char* s = b + e.idLength;
    e.sizeLength = leadingLength(s[0], 8);
    if (e.sizeLength == 0)
        return e;
    quint64 value = s[0] & (0xFF >> e.sizeLength);
    quint64 allOnes = 0xFF >> e.sizeLength;
    for (int i = 1; i < e.sizeLength; ++i) {
        value = (value << 8) | s[i];
        allOnes = (allOnes << 8) | 0xFF;
    }
    e.size = value;
    e.unknownSize = value == allOnes;
    e.valid = true;
    return e;
}

quint32 idAt(SourceWindow& file, quint64 at)
{
    return file.be32(at);
}

bool isSeekPayload(SourceWindow& file, quint64 at)
{
    if (at < 3)
        return false;
    unsigned char b[3];
    file.read(at - 3, reinterpret_cast<char*>(b), 3);
    return b[0] == 0x53 && b[1] == 0xAB && b[2] == 0x84;
}

// An element is taken only when a known element follows it.
bool plausibleNext(SourceWindow& file, quint64 next, bool tracks)
{
    const quint32 id = idAt(file, next);
    if (id == SegmentId || id == TracksId || id == ClusterId || id == InfoId || id == 0)
        return true;
    if (tracks && (id == CuesId || id == TagsId))
        return true;
    return file.byteAt(next) == VoidId;
}

// Where the children of a master element begin, past its checksum.
quint64 firstChild(SourceWindow& file, quint64 data)
{
    return file.byteAt(data) == Crc32Id && file.byteAt(data + 1) == 0x84 ? data + Crc32Element : data;
}

// The end of the last whole child of a cluster from `from` on, within the
// data: a cluster cut by the end of the data keeps the blocks it still holds.
quint64 wholeChildrenEnd(SourceWindow& file, quint64 from, quint64 size)
{
    quint64 end = from;
    while (end < size) {
        const Element child = readElement(file, end);
        if (!child.valid || child.unknownSize || child.dataStart(end) + child.size > size)
            break;
        end = child.dataStart(end) + child.size;
    }
    return end;
}

QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

} // namespace

void ThreadVideoRepair::ScanMkvFiles(QString fileName)
{
    Q_UNUSED(fileName);
    if (bMkvReference) {
        ScanMkv_hdr(m_reference);
        m_reference.reset(nullptr, 0);
        if (fpReference) {
            fclose(fpReference);
            fpReference = nullptr;
        }
    } else {
        ScanMkv_hdr(m_damaged);
    }
}

bool ThreadVideoRepair::AcceptMkvInfo(SourceWindow& stream, quint64 at)
{
    const Element info = readElement(stream, at);
    if (!info.valid || info.unknownSize)
        return false;
    const quint64 data = info.dataStart(at);
    const quint64 next = data + info.size;
    if (next > stream.size() || !plausibleNext(stream, next, false))
        return false;
    // The Duration is one of the Info's own children. The Info is written
    // with a new Duration, so its checksum is left out.
    const quint64 children = firstChild(stream, data);
    for (quint64 c = children; c < next && !bStopFlag;) {
        const Element child = readElement(stream, c);
        const quint64 end = child.dataStart(c) + child.size;
        if (!child.valid || child.unknownSize || end > next || end <= c)
            return false;
        if (child.id == DurationId) {
            m_mkvInfo = {children, c - children, end, next - end};
            return true;
        }
        c = end;
    }
    return false;
}

void ThreadVideoRepair::ScanMkv_hdr(SourceWindow& stream)
{
    m_mkvInfo = MkvPiece();
    m_mkvTracks = MkvPiece();
    if (bStopFlag)
        return;
    const quint64 size = stream.size();
    bool info = false;
    bool tracks = false;
    if (size >= HeaderWindow) {
        for (quint64 o = 0; o < HeaderWindow && !(info && tracks) && !bStopFlag; ++o) {
            const quint32 id = idAt(stream, o);
            if (id == InfoId && !info && !isSeekPayload(stream, o)) {
                info = AcceptMkvInfo(stream, o);
            } else if (id == TracksId && !tracks && !isSeekPayload(stream, o)) {
                const Element e = readElement(stream, o);
                const quint64 next = e.dataStart(o) + e.size;
                if (e.valid && !e.unknownSize && next <= size && plausibleNext(stream, next, true)) {
                    m_mkvTracks = {o, next - o, 0, 0};
                    tracks = true;
                }
            }
        }
    }
    if (bStopFlag)
        return;
    bool written = false;
    if (info && tracks) {
        ScanMkv_data();
        if (bStopFlag)
            return;
        written = WriteMkv(stream);
    }
    if (!bStopFlag)
        emit WriteAVIFileStatus(OutputDecodes(written), strFileName);
}

void ThreadVideoRepair::ScanMkv_data()
{
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    const quint64 size = dwFileSize;
    emit SetProgressBarRange(quint32(size));
    quint64 first = 0, last = 0, count = 0, done = 0;
    bool firstSeen = false;
    m_nMkvClusterBytes = 0;
    m_mkvTail = MkvPiece();
    const auto clusterTime = [this, &first, &last, &count, &firstSeen](quint64 timecodeAt) {
        const Element timecode = readElement(m_damaged, timecodeAt);
        quint64 value = 0;
        if (timecode.valid && timecode.size <= 4) {
            for (quint64 i = 0; i < timecode.size; ++i)
                value = (value << 8) | m_damaged.byteAt(timecode.dataStart(timecodeAt) + i);
        }
        if (!firstSeen) {
            first = value;
            firstSeen = true;
        }
        last = value;
        ++count;
    };
    for (quint64 o = 0; o < size && !bStopFlag;) {
        if (idAt(m_damaged, o) != ClusterId) {
            ++o;
            continue;
        }
        const Element cluster = readElement(m_damaged, o);
        const quint64 data = cluster.dataStart(o);
        quint64 next = data + cluster.size;
        if (cluster.valid && cluster.unknownSize) {
            // A cluster of unknown size ends where the next cluster or the cues begin.
            next = data;
            while (next < size && idAt(m_damaged, next) != ClusterId && idAt(m_damaged, next) != CuesId)
                ++next;
        }
        const quint64 timecodeAt = firstChild(m_damaged, data);
        const bool timed = timecodeAt < size && m_damaged.byteAt(timecodeAt) == TimecodeId;
        if (cluster.valid && !cluster.unknownSize && next > size && timed) {
            // Cut by the end of the data, unless a whole cluster follows (then
            // these bytes only looked like one): its whole blocks go into a
            // cluster of their own size, without its checksum, which the cut
            // broke.
            const quint64 end = wholeChildrenEnd(m_damaged, timecodeAt, size);
            const Element timecode = readElement(m_damaged, timecodeAt);
            if (m_mkvTail.length == 0 && timecode.valid && timecode.dataStart(timecodeAt) + timecode.size < end)
                m_mkvTail = {timecodeAt, end - timecodeAt, 0, 0};
            ++o;
            continue;
        }
        const bool accepted = cluster.valid && next <= size && timed &&
                              (next == size || m_damaged.byteAt(next) == VoidId ||
                               idAt(m_damaged, next) == ClusterId || idAt(m_damaged, next) == CuesId);
        if (!accepted) {
            ++o;
            continue;
        }
        m_mkvTail = MkvPiece();
        clusterTime(timecodeAt);
        log.writeRange(o, next - o);
        emit setProgressvalue(quint32(done));
        done += next - o;
        m_nMkvClusterBytes += next - o;
        o = next;
    }
    if (m_mkvTail.length > 0) {
        m_nMkvClusterBytes += ClusterHeader + m_mkvTail.length;
        clusterTime(m_mkvTail.start);
    }
    m_nMkvDuration = quint32(last - first + 10 * count);
}

bool ThreadVideoRepair::WriteMkv(SourceWindow& header)
{
    const quint64 s = m_mkvInfo.length;
    const quint64 t = m_mkvInfo.secondLength;
    const quint64 k = m_mkvTracks.length;
    const quint64 infoSize = s + 7 + t;
    const quint64 segmentSize = InfoSeekPosition + 12 + infoSize + k + m_nMkvClusterBytes;
    const quint64 tracksSeek = InfoSeekPosition + 12 + infoSize;
    // The segment size has four value bytes and the Tracks position two.
    if (m_nMkvClusterBytes == 0 || segmentSize > 0xFFFFFFFFull || tracksSeek > 0xFFFF)
        return false;

    QString outputPath = strRepairedDir + "/" + strFileName;
    if (!StartOutput(outputPath)) {
        return false;
    }

    const QByteArray docType = strFileName.endsWith(".mkv", Qt::CaseInsensitive) ? "matroska" : "webm";
    QByteArray body;
    body += QByteArray("\x42\x86\x81\x01\x42\xF7\x81\x01\x42\xF2\x81\x04\x42\xF3\x81\x08", 16);
    body += QByteArray("\x42\x82", 2) + char(0x80 | docType.size()) + docType;
    body += QByteArray("\x42\x87\x81\x02\x42\x85\x81\x02", 8);
    PutBytes(QByteArray("\x1A\x45\xDF\xA3\x01\x00\x00\x00", 8) + bigEndian(quint64(body.size()), 4) + body);
    const quint64 segmentData = dwOffset + 12;
    PutBytes(QByteArray("\x18\x53\x80\x67\x01\x00\x00\x00", 8) + bigEndian(segmentSize, 4));
    PutBytes(QByteArray("\x11\x4D\x9B\x74\x40\x1D", 6) +
             QByteArray("\x4D\xBB\x8B\x53\xAB\x84\x15\x49\xA9\x66\x53\xAC\x81\xE5", 14) +
             QByteArray("\x4D\xBB\x8C\x53\xAB\x84\x16\x54\xAE\x6B\x53\xAC\x82", 13) + bigEndian(tracksSeek, 2));
    PutBytes(QByteArray("\xEC\x01\x00\x00\x00\x00\x00\x00\xB9", 9) + QByteArray(185, '\0'));
    const quint64 infoData = dwOffset + 12;
    PutBytes(QByteArray("\x15\x49\xA9\x66\x01\x00\x00\x00", 8) + bigEndian(infoSize, 4));
    copy512by512(header, s, m_mkvInfo.start);
    const float duration = float(m_nMkvDuration);
    quint32 bits = 0;
    std::memcpy(&bits, &duration, 4);
    PutBytes(QByteArray("\x44\x89\x84", 3) + bigEndian(bits, 4));
    copy512by512(header, t, m_mkvInfo.secondStart);
    PatchBE32(infoData - 4, quint32(dwOffset - infoData));
    copy512by512(header, k, m_mkvTracks.start);
    m_nMkvDuration = 0;
    bMkvReference = false;

    if (fpScanLog) {
        fclose(fpScanLog);
        fpScanLog = nullptr;
    }
    ScanLogRangeReader reader(strLogPath, m_nScanLogKey, dwFileSize);
    quint64 offset = 0, length = 0;
    while (!bStopFlag && !m_bWriteFailed && reader.next(offset, length))
        copy512by512(m_damaged, length, offset);
    if (m_mkvTail.length > 0 && !bStopFlag && !m_bWriteFailed) {
        PutBytes(QByteArray("\x1F\x43\xB6\x75\x01", 5) + bigEndian(m_mkvTail.length, 7));
        copy512by512(m_damaged, m_mkvTail.length, m_mkvTail.start);
    }
    // The segment size announced above is the one the scan foresaw; a copy
    // cut short writes less, so it is set again from the bytes that went in.
    PatchBE32(segmentData - 4, quint32(dwOffset - segmentData));
    return FinishOutput(outputPath, true);
}
