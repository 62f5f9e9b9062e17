// Repairing an MPEG-1 program stream or video elementary stream: new pack,
// system and sequence headers (from the file itself or a healthy reference)
// before the damaged file's data from its first group of pictures on.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/VideoRepairGlobals.h"

#include <cstring>

namespace {

const char kPack[] = "\x00\x00\x01\xBA";
const char kSequence[] = "\x00\x00\x01\xB3";
const char kSystem[] = "\x00\x00\x01\xBB";
const char kGop[] = "\x00\x00\x01\xB8";
const char kUserData[] = "\x00\x00\x01\xB2";
const char kExtension[] = "\x00\x00\x01\xB5";
constexpr int PackHeader = 12;

bool holds(SourceWindow& file, quint64 pos, const char* code)
{
    char b[4];
    file.read(pos, b, 4);
    return std::memcmp(b, code, 4) == 0;
}

// What may follow a sequence header: a GOP, user data or an extension.
bool followsSequence(SourceWindow& file, quint64 pos)
{
    return holds(file, pos, kGop) || holds(file, pos, kUserData) || holds(file, pos, kExtension);
}

// A sequence header is 12 bytes, and 64 more for each quantiser matrix its
// flags announce.
int sequenceLength(SourceWindow& file, quint64 pos)
{
    const quint8 flags = file.byteAt(pos + 11);
    const bool intra = flags & 0x02;
    const bool nonIntra = intra ? (file.byteAt(pos + 75) & 0x01) : (flags & 0x01);
    return 12 + (intra ? 64 : 0) + (nonIntra ? 64 : 0);
}

// The tail of a new sequence header after its size, aspect ratio and frame
// rate (any bit rate, no matrices) and a user-data packet whose text names
// this program.
QByteArray sequenceTail()
{
    QByteArray tail("\xFF\xFF\xE0\x00", 4);
    tail += QByteArray(kUserData, 4);
    QByteArray text("MPEG stream rebuilt by the video repair engine from its intact pictures");
    text += QByteArray(82 - text.size(), ' ');
    tail += text + "\x0A\x2E";
    return tail;
}

} // namespace

void ThreadVideoRepair::ScanMpegFile(QString fileName)
{
    Q_UNUSED(fileName);
    bool found = false;
    char b[4];
    for (quint64 p = 0; p < dwFileSize && !bStopFlag; ++p) {
        m_damaged.read(p, b, 4);
        if (std::memcmp(b, "\x00\x00\x01\xE0", 4) == 0 || std::memcmp(b, "\x00\x00\x01\xC0", 4) == 0) {
            found = true;
            break;
        }
    }
    ScanMpegHeader(found, bMpegReference ? m_reference : m_damaged);
}

void ThreadVideoRepair::ScanMpegHeader(bool pesFound, SourceWindow& stream)
{
    emit SetProgressBarRange(500000);
    m_B3data.clear();
    const quint64 size = stream.size();
    if (pesFound) {
        QByteArray system;
        const quint64 limit = dwFileSize / 20;
        for (quint64 s = 0; s < limit && !bStopFlag; ++s) {
            if (!holds(stream, s, kSystem))
                continue;
            emit setProgressvalue(400000);
            char entry[2];
            stream.read(s + 12, entry, 2);
            const QByteArray first(entry, 2);
            if (first == "\xC0\xC0" || first == "\xE0\xE0" || first == "\xB9\xE0") {
                system.resize(6);
                stream.read(s + 6, system.data(), 6);
            }
            break;
        }
        for (quint64 o = 0; o < size / 8 && !bStopFlag && !system.isEmpty(); ++o) {
            if (!holds(stream, o, kSequence))
                continue;
            const int length = sequenceLength(stream, o);
            if (followsSequence(stream, o + quint64(length))) {
                m_B3data.resize(length);
                stream.read(o, m_B3data.data(), length);
                break;
            }
        }
        if (bStopFlag)
            return;
        m_BBdata = system;
        const bool written = !system.isEmpty() && !m_B3data.isEmpty() && WriteMpegFile(true);
        if (!bStopFlag)
            emit WriteAVIFileStatus(OutputDecodes(written), strFileName);
    } else {
        bool found = false;
        for (quint64 o = 0; o < size / 8 && !bStopFlag; ++o) {
            if (holds(stream, o, kSequence)) {
                // The frame size and, so that the pictures keep their timing,
                // the aspect ratio and frame rate.
                m_dimension.resize(4);
                stream.read(o + 4, m_dimension.data(), 4);
                found = true;
                break;
            }
        }
        if (bStopFlag)
            return;
        const bool written = found && WriteMpegFile(false);
        if (!bStopFlag)
            emit WriteAVIFileStatus(OutputDecodes(written), strFileName);
    }
    m_B3data.clear();
    m_BBdata.clear();
}

bool ThreadVideoRepair::WriteMpegFile(bool programStream)
{
    const quint64 size = dwFileSize;
    // The data from the first GOP on: a program stream's GOP after its first
    // pack header, an elementary stream's in its first half.
    quint64 pack = 0;
    quint64 gop = size;
    if (programStream) {
        for (quint64 p = 0; p < size && !bStopFlag; ++p) {
            if (holds(m_damaged, p, kPack)) {
                pack = p;
                break;
            }
        }
        for (quint64 p = pack + PackHeader; p < size && !bStopFlag; ++p) {
            if (holds(m_damaged, p, kGop)) {
                gop = p;
                break;
            }
        }
    } else {
        for (quint64 p = 0; p < size / 2 && !bStopFlag; ++p) {
            if (holds(m_damaged, p, kGop)) {
                gop = p;
                break;
            }
        }
    }
    // Without a GOP there is no picture to start from.
    if (bStopFlag || gop >= size)
        return false;

    QString outputPath = strRepairedDir + "/" + strFileName;
    if (!StartOutput(outputPath)) {
        return false;
    }

    if (programStream) {
        QByteArray packHeader(PackHeader, '\0');
        m_damaged.read(pack, packHeader.data(), PackHeader);
        PutBytes(packHeader);
        if (!holds(m_damaged, pack + 12, kSystem) && !holds(m_damaged, pack + 13, kSystem))
            PutBytes(QByteArray(kSystem, 4) + QByteArray("\x00\x0C", 2) + m_BBdata +
                     QByteArray("\xE0\xE0\x2E\xC0\xC0\x20", 6));
        // A sequence header right before the GOP gives way to the scanned one;
        // so do as many zero bytes (a wiped header), which keeps the size of
        // the packet around them.
        quint64 stretchEnd = gop;
        for (int length : {12, 76, 140}) {
            if (gop >= pack + PackHeader + quint64(length) && holds(m_damaged, gop - quint64(length), kSequence) &&
                sequenceLength(m_damaged, gop - quint64(length)) == length) {
                stretchEnd = gop - quint64(length);
                break;
            }
        }
        const quint64 scanned = quint64(m_B3data.size());
        if (stretchEnd == gop && gop >= pack + PackHeader + scanned) {
            QByteArray before(int(scanned), '\0');
            m_damaged.read(gop - scanned, before.data(), before.size());
            if (before.count('\0') == before.size())
                stretchEnd = gop - scanned;
        }
        copy512by512(m_damaged, stretchEnd - (pack + PackHeader), pack + PackHeader);
        PutBytes(m_B3data);
    } else {
        PutBytes(QByteArray(kSequence, 4) + m_dimension + sequenceTail());
    }
    copy512by512(m_damaged, size - gop, gop);
    return FinishOutput(outputPath, true);
}

void ThreadVideoRepair::copy512by512(SourceWindow& source, quint64 length, quint64 offset)
{
    constexpr quint64 Block = 512;
    QByteArray block;
    while (length > 0 && !bStopFlag && !m_bWriteFailed) {
        const int take = int(qMin(length, Block));
        block.resize(take);
        source.read(offset, block.data(), take);
        PutBytes(block);
        offset += quint64(take);
        length -= quint64(take);
    }
}
