// Repairing an ASF/WMV file: the header objects of the file (or of a healthy
// reference) around a new data object holding every packet still found.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AtomBytes.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QFile>
#include <cstring>

namespace {

// The last offset at which a header object may start; the scan for header objects goes no further,
// even in a longer file.
constexpr quint64 HeaderWindow = 0xFFFFF;
constexpr quint64 LargeFile = 0x63FFFFF;
// Object sizes come from bytes that may be damaged, so this bounds the buffer allocated for one
// and keeps the size within an int.
constexpr quint32 LargestObject = 16 << 20;
constexpr quint32 LargestPacket = 1 << 20;
// Object GUID (16), object size (8) and the 26 bytes kept in dataHead.
constexpr int DataObjectHeader = 50;

// GUIDs as stored in the file (the first three fields little-endian).
QByteArray guid(quint32 a, quint16 b, quint16 c, std::initializer_list<quint8> rest)
{
    QByteArray g;
    for (int i = 0; i < 4; ++i)
        g.append(char(a >> (8 * i)));
    // Only the first three fields are turned round: 0x75B22630 is stored as 30 26 B2 75, while the
    // last eight bytes stay in the order given.
    g.append(char(b)).append(char(b >> 8)).append(char(c)).append(char(c >> 8));
    for (quint8 x : rest)
        g.append(char(x));
    return g;
}

const QByteArray kHeader = guid(0x75B22630, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
const QByteArray kData = guid(0x75B22636, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
const QByteArray kFileProperties = guid(0x8CABDCA1, 0xA947, 0x11CF, {0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65});
const QByteArray kExtendedContent = guid(0xD2D0A440, 0xE307, 0x11D2, {0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50});
const QByteArray kStreamProperties = guid(0xB7DC0791, 0xA9B7, 0x11CF, {0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65});
const QByteArray kVideoMedia = guid(0xBC19EFC0, 0x5B4D, 0x11CF, {0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B});
const QByteArray kAudioMedia = guid(0xF8699E40, 0x5B4D, 0x11CF, {0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B});
const QByteArray kCodecList = guid(0x86D15240, 0x311D, 0x11D0, {0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6});
const QByteArray kContentDescription = guid(0x75B22633, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
const QByteArray kHeaderExtension = guid(0x5FBF03B5, 0xA92E, 0x11CF, {0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65});
const QByteArray kReserved1 = guid(0xABD3D211, 0xA9BA, 0x11CF, {0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65});
const QByteArray kSimpleIndex = guid(0x33000890, 0xE5B1, 0x11CF, {0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB});

// Reads outside the array give 0, so callers may ask for a field before checking the length; a 0
// packet size is then refused by the range check.
quint32 le32(const QByteArray& b, int at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint64 le64(const QByteArray& b, int at)
{
    return quint64(le32(b, at)) | (quint64(le32(b, at + 4)) << 32);
}

QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
    return out;
}

// Error-correction flags 0x82 announce two bytes of error-correction data, both zero here. Three
// bytes match by chance now and then, so the packet loop also checks what follows one packet size
// later.
bool isPacketStart(const unsigned char* b)
{
    return b[0] == 0x82 && b[1] == 0 && b[2] == 0;
}

// The send time of a packet that starts with two bytes of error-correction
// data: it follows the length-type and property flags and the packet length,
// sequence and padding length fields, each 0, 1, 2 or 4 bytes long as the
// length-type flags say.
quint32 sendTime(const QByteArray& packet)
{
    // Three error-correction bytes come first, so the length-type flags are byte 3, the property
    // flags byte 4, and the variable fields start at 5. Flags 0x10 mean a two-byte padding length
    // and nothing else, which puts the send time at 7. The smallest accepted packet of 16 bytes
    // keeps this read inside the array.
    const quint8 flags = quint8(packet.at(3));
    static const int widths[] = {0, 1, 2, 4};
    const int at = 5 + widths[(flags >> 5) & 3] + widths[(flags >> 1) & 3] + widths[(flags >> 3) & 3];
    return le32(packet, at);
}

} // namespace

// Tries every byte offset for a known GUID instead of following the object sizes from the start,
// so a broken object does not hide those after it. It works the same on the damaged file and on a
// reference, and leaves its result in m_asfObjects and bHeaderFound.
void ThreadVideoRepair::Asfwmvfileheader(SourceWindow& file)
{
    m_asfObjects = AsfObjects();
    emit SetProgressBarRange(5000);
    const quint64 limit = qMin(HeaderWindow, file.size());
    char id[16];
    for (quint64 cursor = 0; cursor <= limit && !bStopFlag; ++cursor) {
        file.read(cursor, id, 16);
        const QByteArray g(id, 16);
        if (g == kData) {
            // The 26 bytes after the GUID and size; the packet count among them is overwritten
            // once the packets have been copied.
            m_asfObjects.dataHead.resize(26);
            file.read(cursor + 24, m_asfObjects.dataHead.data(), 26);
        } else if (g == kFileProperties || g == kExtendedContent || g == kStreamProperties ||
                   g == kCodecList || g == kContentDescription) {
            char sizeBytes[8];
            file.read(cursor + 16, sizeBytes, 8);
            const quint64 objectSize = le64(QByteArray(sizeBytes, 8), 0);
            // An object must hold its own header and lie inside the file.
            if (objectSize < 24 || objectSize > LargestObject || cursor + objectSize > file.size())
                continue;
            QByteArray object(int(objectSize), '\0');
            file.read(cursor, object.data(), int(objectSize));
            // For content descriptions and streams the first one found is kept; for the other
            // kinds a later object replaces an earlier one.
            QByteArray* slot = nullptr;
            if (g == kFileProperties)
                slot = &m_asfObjects.fileProperties;
            else if (g == kExtendedContent)
                slot = &m_asfObjects.extendedContent;
            else if (g == kCodecList)
                slot = &m_asfObjects.codecList;
            else if (g == kContentDescription && m_asfObjects.contentDescription.isEmpty())
                slot = &m_asfObjects.contentDescription;
            else if (g == kStreamProperties) {
                // The stream type GUID directly follows the 24-byte object header.
                const QByteArray type = object.mid(24, 16);
                if (type == kVideoMedia && m_asfObjects.videoStream.isEmpty())
                    slot = &m_asfObjects.videoStream;
                else if (type == kAudioMedia && m_asfObjects.audioStream.isEmpty())
                    slot = &m_asfObjects.audioStream;
            }
            if (slot)
                *slot = object;
            // With the loop's own increment this lands one byte before the object's end, so an
            // object that follows directly is still met. Sizes below 24 were refused above, so the
            // subtraction cannot wrap.
            cursor += objectSize - 2;
        }
        // These four are enough to build a file, and the scan stops as soon as it has them. Audio
        // stream, extended content and content description are used if they were met by then.
        if (!m_asfObjects.fileProperties.isEmpty() && !m_asfObjects.dataHead.isEmpty() &&
            !m_asfObjects.videoStream.isEmpty() && !m_asfObjects.codecList.isEmpty()) {
            bHeaderFound = true;
            break;
        }
    }
}

// Writes the header object, then a data object with every accepted packet, and fills in sizes and
// counts afterwards because they are known only at the end. Failure is reported by clearing
// bHeaderFound, which RepairAsfFile reads for the final status.
void ThreadVideoRepair::AsfwmvfileData(QString repairedFolder)
{
    const QByteArray& properties = m_asfObjects.fileProperties;
    // The maximum packet size field of the file properties. It is the step by which packets are
    // checked and copied, so packets of another size would not be found.
    const quint32 packetSize = le32(properties, 96);
    if (properties.size() < 104 || packetSize < 16 || packetSize > LargestPacket) {
        bHeaderFound = false;
        return;
    }
    QString outputPath = repairedFolder + "/" + strFileName;
    fpRepaired = CreateOutput(outputPath);
    if (!fpRepaired) {
        bHeaderFound = false;
        return;
    }
    // From here on dwOffset is the write position in the output, not a read position.
    dwOffset = 0;
    m_nFilePos = 0;
    m_bWriteFailed = false;

    // The file properties stay first in the list: their output offset is needed for the patches
    // below, and the loop that writes the others starts at index 1.
    QList<const QByteArray*> objects{&properties};
    for (const QByteArray* optional : {&m_asfObjects.extendedContent, &m_asfObjects.videoStream,
                                       &m_asfObjects.audioStream, &m_asfObjects.codecList,
                                       &m_asfObjects.contentDescription})
        if (!optional->isEmpty())
            objects.append(optional);
    // An empty header extension object: 16 + 8 + 16 + 2 + 4 = 46 bytes, with an extension data
    // length of 0.
    QByteArray extension = kHeaderExtension + littleEndian(46, 8) + kReserved1 + littleEndian(6, 2) +
                           littleEndian(0, 4);
    // The header object's own fields take 16 + 8 + 4 + 2 = 30 bytes.
    quint64 headerSize = 30 + quint64(extension.size());
    for (const QByteArray* object : objects)
        headerSize += quint64(object->size());

    // The object count is one more than the list, for the header extension built here.
    PutBytes(kHeader + littleEndian(headerSize, 8) + littleEndian(quint64(objects.size()) + 1, 4) +
             QByteArray("\x01\x02", 2));
    const quint64 propertiesAt = dwOffset;
    PutBytes(properties);
    PutBytes(extension);
    for (int i = 1; i < objects.size(); ++i)
        PutBytes(*objects[i]);
    const quint64 dataAt = dwOffset;
    // The size is a placeholder until the number of packets is known.
    PutBytes(kData + littleEndian(0, 8) + m_asfObjects.dataHead);

    const quint64 size = dwScanEnd;
    emit SetProgressBarRange(size > LargeFile ? 0x6400000 : 5000000);
    quint64 packets = 0;
    quint32 lastSendTime = 0;
    QByteArray packet(int(packetSize), '\0');
    unsigned char head[16];
    for (quint64 cursor = 0; cursor < size && !bStopFlag && !m_bWriteFailed;) {
        m_damaged.read(cursor, reinterpret_cast<char*>(head), 4);
        if (!isPacketStart(head)) {
            ++cursor;
            continue;
        }
        emit setProgressvalue(quint32(cursor));
        const quint64 next = cursor + packetSize;
        // The bytes where the next packet should start decide whether this one is real and has the
        // expected length.
        m_damaged.read(next, reinterpret_cast<char*>(head), 16);
        // The last packet is followed by the end of the file or by the index.
        const bool accepted = next <= size &&
                              (isPacketStart(head) || head[0] == 0x01 || head[0] == 0x02 || head[0] == 0x82 ||
                               next == size || QByteArray(reinterpret_cast<char*>(head), 16) == kSimpleIndex);
        if (!accepted) {
            // The two bytes after 0x82 are zero, so no packet can start on either and the first
            // may be skipped.
            cursor += 2;
            continue;
        }
        m_damaged.read(cursor, packet.data(), packet.size());
        PutBytes(packet);
        // Overwritten for each packet, so the last one copied sets the durations.
        lastSendTime = sendTime(packet);
        ++packets;
        cursor = next;
    }
    // Sizes and counts of what was written; the durations in 100 ns units.
    // The packets are sent until the last one's send time; playing takes as
    // much longer as the kept header says (its preroll, by most writers).
    const quint64 sent = quint64(lastSendTime) * 10000;
    const quint64 play = le64(properties, 64);
    const quint64 send = le64(properties, 72);
    PatchLE(16, littleEndian(headerSize, 8));
    PatchLE(propertiesAt + 56, littleEndian(packets, 8));
    // A kept play duration of 63000000 and send duration of 60000000 add 3000000 to the new send
    // time. The comparison keeps the unsigned difference from wrapping when play is the smaller.
    PatchLE(propertiesAt + 64, littleEndian(sent + (play > send ? play - send : 0), 8));
    PatchLE(propertiesAt + 72, littleEndian(sent, 8));
    // Ten packets of 3200 bytes give 50 + 32000 = 32050.
    PatchLE(dataAt + 16, littleEndian(DataObjectHeader + packets * packetSize, 8));
    PatchLE(dataAt + 40, littleEndian(packets, 8));
    // PatchLE restores dwOffset, so it still holds the end of the output, which is the file size.
    PatchLE(propertiesAt + 40, littleEndian(dwOffset, 8));
    // Buffered bytes may fail to reach the disk only now, so the flush is checked before the
    // result is judged.
    if (fflush(fpRepaired) != 0)
        m_bWriteFailed = true;
    fclose(fpRepaired);
    fpRepaired = nullptr;
    // An output without packets or with a failed write is removed rather than left behind as a
    // repaired file.
    if (packets == 0 || m_bWriteFailed) {
        bHeaderFound = false;
        QFile::remove(outputPath);
        strDeletedList.removeAll(outputPath);
    }
}

// Overwrites bytes already written by moving dwOffset to pos for one PutBytes call, then puts it
// back so that later writes and the final size are not disturbed.
void ThreadVideoRepair::PatchLE(quint64 pos, const QByteArray& bytes)
{
    const quint64 keep = dwOffset;
    dwOffset = pos;
    PutBytes(bytes);
    dwOffset = keep;
}

// Takes the header objects from the reference when one is given, otherwise from the damaged file
// itself; the packets come from the damaged file in both cases.
void ThreadVideoRepair::RepairAsfFile(const QString& referencePath)
{
    emit ShowProgressBar();
    emit FileNamelabel(strFileName);
    if (bStopFlag)
        return;
    if (referencePath.isEmpty()) {
        Asfwmvfileheader(m_damaged);
    } else {
        strReferencePath = referencePath;
        fpReference = fopen(QFile::encodeName(referencePath).constData(), "rb");
        if (fpReference) {
            fseeko(fpReference, 0, SEEK_END);
            // ftello gives a negative value on failure, which would become a huge unsigned size.
            const off_t end = ftello(fpReference);
            m_reference.reset(fpReference, end < 0 ? 0 : quint64(end));
            Asfwmvfileheader(m_reference);
            // The window lets go of the file before it is closed, so it keeps no dangling pointer.
            m_reference.reset(nullptr, 0);
            fclose(fpReference);
            fpReference = nullptr;
        }
    }
    if (bHeaderFound && fpDamaged && !bStopFlag)
        AsfwmvfileData(strRepairedDir);
    if (!bStopFlag)
        emit WriteStatus(OutputDecodes(bHeaderFound && fpDamaged), m_bSecondStatus, strFileName);
}
