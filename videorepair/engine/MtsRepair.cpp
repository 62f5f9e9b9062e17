// Repairing a camcorder transport stream of 192-byte packets: the packets of
// the expected program are copied, whatever lies between them is dropped,
// and a damaged start gets program tables of our own.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/VideoRepairGlobals.h"

#include <QFile>
#include <QHash>
#include <QVector>
#include <cstring>

namespace {

constexpr int PacketSize = 192;
constexpr quint64 LargeStream = 0x63FFFFF;
constexpr int UnitStartsPerGroup = 7;
constexpr int GroupsPerSit = 10;

enum class Packet { None, Pat, Pmt, Sit, Pcr, VideoStart, Video, AudioStart, Audio };

Packet packetAt(const unsigned char* b)
{
    if (b[0] != 0x47)
        return Packet::None;
    const auto is = [b](quint8 x, quint8 y) { return b[1] == x && b[2] == y; };
    if (is(0x40, 0x00))
        return Packet::Pat;
    if (is(0x41, 0x00))
        return Packet::Pmt;
    if (is(0x40, 0x1F))
        return Packet::Sit;
    if (is(0x10, 0x01) && b[3] == 0x20)
        return Packet::Pcr;
    if (is(0x50, 0x11) || is(0x70, 0x11))
        return Packet::VideoStart;
    if (is(0x10, 0x11) || is(0x30, 0x11))
        return Packet::Video;
    // Sound with and without transport priority: camcorders set it, other
    // writers of these streams do not.
    if (is(0x71, 0x00) || is(0x51, 0x00))
        return Packet::AudioStart;
    if (is(0x31, 0x00) || is(0x11, 0x00))
        return Packet::Audio;
    return Packet::None;
}

QByteArray templatePacket(std::initializer_list<quint8> head)
{
    QByteArray packet(PacketSize, char(0xFF));
    int i = 0;
    for (quint8 b : head)
        packet[i++] = char(b);
    return packet;
}

const QByteArray& patTemplate()
{
    static const QByteArray packet = templatePacket(
        {0, 0, 0, 0, 0x47, 0x40, 0x00, 0x10, 0x00, 0x00, 0xB0, 0x11, 0x00, 0x00, 0xC1, 0x00, 0x00,
         0x00, 0x00, 0xE0, 0x1F, 0x00, 0x01, 0xE1, 0x00, 0x23, 0x5A, 0xAB, 0x82});
    return packet;
}

const QByteArray& pmtTemplate()
{
    static const QByteArray packet = templatePacket(
        {0, 0, 0, 0, 0x47, 0x41, 0x00, 0x10, 0x00, 0x02, 0xB0, 0x39, 0x00, 0x01, 0xC1, 0x00, 0x00,
         0xF0, 0x01, 0xF0, 0x0C, 0x05, 0x04, 0x48, 0x44, 0x4D, 0x56, 0x88, 0x04, 0x0F, 0xFF, 0xFC,
         0xFC, 0x1B, 0xF0, 0x11, 0xF0, 0x0A, 0x05, 0x08, 0x48, 0x44, 0x4D, 0x56, 0xFF, 0x1B, 0x56,
         0x3F, 0x81, 0xF1, 0x00, 0xF0, 0x0C, 0x05, 0x04, 0x41, 0x43, 0x2D, 0x33, 0x81, 0x04, 0x04,
         0x28, 0x05, 0x00, 0x95, 0x65, 0xB4, 0x0F});
    return packet;
}

const QByteArray& sitTemplate()
{
    static const QByteArray packet = templatePacket(
        {0, 0, 0, 0, 0x47, 0x40, 0x1F, 0x10, 0x00, 0x7F, 0xF0, 0x19, 0xFF, 0xFF, 0xC1, 0x00, 0x00,
         0xF0, 0x0A, 0x63, 0x08, 0xC0, 0xAF, 0xC8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x80,
         0x00, 0xAE, 0xB4, 0x3A, 0x35});
    return packet;
}

const QByteArray& pcrTemplate()
{
    static const QByteArray packet = templatePacket(
        {0, 0, 0, 0, 0x47, 0x10, 0x01, 0x20, 0xB7, 0x10, 0, 0, 0, 0, 0, 0});
    return packet;
}

constexpr quint64 NoPacket = ~quint64(0);

// The stream's own framing confirms a sync byte: the next packet's sync byte
// lies one packet on, unless the data end before it.
bool framed(SourceWindow& data, quint64 at)
{
    return data.byteAt(at) == 0x47 && (at + PacketSize >= data.size() || data.byteAt(at + PacketSize) == 0x47);
}

// The sync position of the first packet of the program at or after `from`
// that the framing confirms. A time code may hold a sync byte and the start
// of a packet of the table, and time codes a packet apart share their high
// bytes, so such a byte can pass the framing too: the packet's own sync byte
// then follows within the time code's four bytes, and the last one framed
// there is taken.
quint64 nextPacket(SourceWindow& data, quint64 from)
{
    unsigned char head[4];
    for (quint64 at = from; at + PacketSize - 4 <= data.size() && !bStopFlag; ++at) {
        if (data.byteAt(at) != 0x47)
            continue;
        data.read(at, reinterpret_cast<char*>(head), 4);
        if (packetAt(head) == Packet::None || !framed(data, at))
            continue;
        quint64 start = at;
        for (quint64 later = at + 1; later <= at + 4; ++later) {
            if (framed(data, later))
                start = later;
        }
        data.read(start, reinterpret_cast<char*>(head), 4);
        if (packetAt(head) != Packet::None)
            return start;
    }
    return NoPacket;
}

// How far into a damaged stream its own tables are looked for: writers
// repeat them many times a second.
constexpr quint64 TableWindow = 8 << 20;

// The stream's own PAT and PMT, the first of each within the window, or
// empty. They name the program's streams as they are: the templates name a
// camcorder's AC-3 sound, which other sound is not.
QPair<QByteArray, QByteArray> ownTables(SourceWindow& data)
{
    QByteArray pat, pmt;
    unsigned char head[4];
    for (quint64 at = nextPacket(data, 4); at != NoPacket && at < TableWindow && (pat.isEmpty() || pmt.isEmpty());
         at = nextPacket(data, at + PacketSize)) {
        data.read(at, reinterpret_cast<char*>(head), 4);
        const Packet kind = packetAt(head);
        QByteArray& table = kind == Packet::Pat ? pat : pmt;
        if ((kind == Packet::Pat || kind == Packet::Pmt) && table.isEmpty()) {
            table.resize(PacketSize);
            data.read(at - 4, table.data(), PacketSize);
            table.replace(0, 4, QByteArray(4, '\0'));
        }
    }
    if (pat.isEmpty() || pmt.isEmpty())
        return {};
    return {pat, pmt};
}

// The packets of one stream's last PES packet in the output, and how much of
// it they hold: where the end of the data broke it, it is taken out again.
struct OpenPes {
    QVector<quint64> at; // output positions of its packets
    quint64 length = 0;  // as its header gives it; 0: up to the next one
    quint64 held = 0;    // PES bytes its packets hold
    bool padded = false; // its last packet so far stuffed short
};

quint16 pidOf(const unsigned char* ts)
{
    return quint16(((ts[1] & 0x1F) << 8) | ts[2]);
}

// Notes a media packet written at `at` (its 188 bytes at ts).
void notePesPacket(QHash<quint16, OpenPes>& open, const unsigned char* ts, quint64 at)
{
    int payload = 4;
    const int control = (ts[3] >> 4) & 3;
    if (control & 2)
        payload += 1 + ts[4];
    if (!(control & 1) || payload > 188)
        payload = 188;
    OpenPes& pes = open[pidOf(ts)];
    if (ts[1] & 0x40) {
        pes = OpenPes();
        const quint64 declared = payload + 6 <= 188 ? (quint64(ts[payload + 4]) << 8) | ts[payload + 5] : 0;
        pes.length = declared ? 6 + declared : 0;
    }
    pes.at.append(at);
    pes.held += quint64(188 - payload);
    // The next PES packet starts a transport packet of its own: a writer
    // ends one that does not fill its last packet with stuffing there. An
    // adaptation field holding no more than its flags and a time code
    // stuffs nothing.
    const int adaptation = control & 2 ? ts[4] : -1;
    const int timeCode = adaptation > 0 && (ts[5] & 0x10) ? 6 : 0;
    pes.padded = adaptation == 0 || adaptation > 1 + timeCode;
}

} // namespace

void ThreadVideoRepair::RepairMtsFile()
{
    const quint64 size = dwScanEnd;
    emit SetProgressBarRange(size > LargeStream ? 5000000 : 50000);
    QString outputPath = strRepairedDir + "/" + strFileName;
    fpRepaired = CreateOutput(outputPath);
    if (!fpRepaired)
        return;
    dwOffset = 0;
    m_nFilePos = 0;
    m_bWriteFailed = false;

    unsigned char head[4];
    m_damaged.read(4, reinterpret_cast<char*>(head), 4);
    const bool intactStart = packetAt(head) == Packet::Pat;
    m_damaged.read(4 + 3 * PacketSize, reinterpret_cast<char*>(head), 4);
    const bool copyMode = intactStart && packetAt(head) == Packet::Pcr;

    quint64 packets = 0;
    quint32 progress = 0;
    int unitStarts = 0;
    int groups = 0;
    QByteArray packet(PacketSize, '\0');
    QByteArray pat = patTemplate();
    QByteArray pmt = pmtTemplate();
    if (!copyMode) {
        const QPair<QByteArray, QByteArray> own = ownTables(m_damaged);
        if (!own.first.isEmpty()) {
            pat = own.first;
            pmt = own.second;
        }
        for (const QByteArray& table : {pat, pmt, sitTemplate(), pcrTemplate()})
            PutBytes(table);
    }
    // Packets follow one another a packet apart; where the next place holds
    // none of the program (another stream's packet, garbage, the damaged
    // start) the walk looks at every byte from there for a packet the
    // framing confirms. A damaged start may still hold packets of the
    // program before its tables would have ended.
    quint64 cursor = 4;
    bool inStep = false;
    QHash<quint16, OpenPes> open;
    int cutPid = -1;  // the stream whose packet the end of the data cut
    int lastPid = -1; // the stream of the last packet copied

    while (!bStopFlag && !m_bWriteFailed) {
        // A packet cut by the end of the data is not copied.
        if (inStep && cursor + PacketSize - 4 > size) {
            if (cursor + 4 <= size) {
                m_damaged.read(cursor, reinterpret_cast<char*>(head), 4);
                cutPid = packetAt(head) == Packet::None ? -1 : pidOf(head);
            }
            break;
        }
        m_damaged.read(cursor, reinterpret_cast<char*>(head), 4);
        if (!inStep || packetAt(head) == Packet::None) {
            cursor = nextPacket(m_damaged, inStep ? cursor + 1 : cursor);
            if (cursor == NoPacket)
                break;
            m_damaged.read(cursor, reinterpret_cast<char*>(head), 4);
        }
        const Packet kind = packetAt(head);
        emit setProgressvalue(progress);
        const bool media = kind == Packet::VideoStart || kind == Packet::Video ||
                           kind == Packet::AudioStart || kind == Packet::Audio;
        if (copyMode || media) {
            // The packet copied is the one recognised here, with its time code.
            m_damaged.read(cursor - 4, packet.data(), PacketSize);
            if (media) {
                const auto* ts = reinterpret_cast<const unsigned char*>(packet.constData()) + 4;
                notePesPacket(open, ts, dwOffset);
                lastPid = pidOf(ts);
            }
            PutBytes(packet);
            progress += PacketSize;
            ++packets;
        }
        cursor += PacketSize;
        inStep = true;
        if (copyMode)
            continue;
        if (kind == Packet::VideoStart || kind == Packet::AudioStart)
            ++unitStarts;
        if (unitStarts == UnitStartsPerGroup) {
            unitStarts = 0;
            PutBytes(pat);
            PutBytes(pmt);
            if (++groups == GroupsPerSit) {
                groups = 0;
                PutBytes(sitTemplate());
            }
            PutBytes(pcrTemplate());
        }
    }
    // A PES packet the end of the data broke (its packet cut, fewer bytes
    // than its header gives, or, of one without a length, its full packet the
    // last of the data, the cut between two packets) would decode as a broken
    // picture or sound frame: its packets become null packets, which every
    // reader skips.
    const QByteArray null = templatePacket({0, 0, 0, 0, 0x47, 0x1F, 0xFF, 0x10}).mid(4);
    for (auto pes = open.cbegin(); pes != open.cend() && !bStopFlag; ++pes) {
        const bool broken = pes->length ? pes->held < pes->length
                                        : pes.key() == cutPid || (pes.key() == lastPid && !pes->padded);
        if (!broken)
            continue;
        for (quint64 at : pes->at)
            PatchLE(at + 4, null);
    }
    bHeaderFound = true;
    if (fflush(fpRepaired) != 0)
        m_bWriteFailed = true;
    fclose(fpRepaired);
    fpRepaired = nullptr;
    if (packets == 0 || m_bWriteFailed) {
        // No packet of the program: there is nothing to play.
        bHeaderFound = false;
        QFile::remove(outputPath);
        strDeletedList.removeAll(outputPath);
    }
}
