// Repairing an FLV file: every well-formed tag from the first key frame on
// is copied behind a new header and a new metadata tag.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AtomBytes.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QFile>
#include <QTextStream>
#include <cstring>

namespace {

// Also the smallest size accepted: a file of this many bytes or fewer is refused before the
// metadata search, so that loop can run over the whole window without a bounds check.
constexpr quint64 MetadataWindow = 15000;
constexpr quint64 ProgressBytes = 1 << 20;
constexpr int MetadataNameOffset = 46;
// The index ties each name to its slot in properties and sets the order of writing. Both loops
// below count to 7, so a change to this list needs them and the array changed too.
const char* const kProperties[] = {"width", "height", "videodatarate", "framerate",
                                   "videocodecid", "audiodatarate", "audiocodecid"};

quint32 be24(SourceWindow& file, quint64 pos)
{
    return (quint32(file.byteAt(pos)) << 16) | (quint32(file.byteAt(pos + 1)) << 8) | file.byteAt(pos + 2);
}

// Size of the tag at pos (data size + 11) when its stream id is 0, as in
// every tag, and its trailing previous-tag size agrees, else 0. The trailer
// lies up to 16 MiB on: it is read apart, so that a candidate that is none
// does not move the window the walk reads through.
quint32 wellFormedTag(SourceWindow& file, SourceWindow& trailers, quint64 pos)
{
    if (be24(file, pos + 8) != 0)
        return 0;
    // A data size of 100 gives 111: the trailer at pos + 111 must then hold 111, and the whole tag
    // takes 115 bytes. The size returned leaves out those 4 trailer bytes, so callers add them.
    const quint32 size = be24(file, pos + 1) + 11;
    if (pos + size + 4 > file.size())
        return 0;
    return trailers.be32(pos + size) == size ? size : 0;
}

// Copies the bit pattern of the double instead of converting its value, as a script tag stores
// numbers as raw 64-bit doubles.
QByteArray amfDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return AtomBytes().u64(bits).data();
}

} // namespace

// Works in two passes joined by the scan log: the walk logs offset and size of each tag to keep,
// then the copy loop reads those lines back and copies the tags in that order. The times and
// properties gathered in between go into the metadata tag, which has to be written ahead of them.
// A stop ends the work without a status signal.
void ThreadVideoRepair::ScanAndWriteFLVFiles(QString fileName)
{
    const quint64 size = dwFileSize;
    // The bar follows the walk through the file, found tags or none, in
    // steps that keep the largest file within its range.
    const quint64 progressStep = qMax<quint64>(1, (size >> 31) + 1);
    // Below 2 GiB the step is 1; a 5 GiB file gets a step of 3, so the range still fits a signed
    // 32-bit integer.
    emit SetProgressBarRange(quint32(size / progressStep));
    emit FileNamelabel(fileName);
    if (size == 0 || bStopFlag) {
        if (!bStopFlag)
            emit WriteStatus(false, m_bSecondStatus, fileName);
        return;
    }

    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    SourceWindow trailers(fpDamaged, size);
    bool started = false;
    bool tagsFound = false;
    bool firstSet = false;
    quint32 firstTime = 0;
    quint32 lastTime = 0;
    quint64 recorded = 0;
    quint64 nextProgress = 0;
    for (quint64 n = 0; n < size && !bStopFlag; ++n) {
        if (n >= nextProgress) {
            emit setProgressvalue(quint32(n / progressStep));
            nextProgress = n + ProgressBytes;
        }
        const quint8 type = m_damaged.byteAt(n);
        if (type != 8 && type != 9)
            continue;
        const quint32 tagSize = wellFormedTag(m_damaged, trailers, n);
        if (tagSize == 0)
            continue;
        bool record = false;
        if (type == 9 && !started) {
            const quint8 first = m_damaged.byteAt(n + 11);
            // The high four bits hold the frame type: 0x17 gives 1, a key frame, and starts the
            // recording, while 0x27 gives 2 and is passed over. Sound ahead of that key frame is
            // left out as well.
            const quint8 frameType = first >> 4;
            if (frameType == 1 || (frameType >= 4 && frameType <= 7)) {
                started = true;
                record = true;
            } else {
                tagsFound = true;
            }
        } else {
            record = started;
        }
        if (!record)
            continue;
        const QString text = QString::number(n) + " " + QString::number(tagSize);
        if (type == 9)
            log.writeText(text + "\r\n");
        else
            log.writeText(text, "\r\n");
        ++recorded;
        const quint32 time = be24(m_damaged, n + 4);
        if (!firstSet) {
            firstTime = time;
            firstSet = true;
        }
        lastTime = time;
        tagsFound = true;
        // The loop's own ++n adds the last byte: from a tag at 13 with size 111, n becomes 127 and
        // then 128, just past the trailer. A tag that was not recorded is not jumped; the walk
        // goes on at its next byte.
        n += quint64(tagSize) + 3;
    }
    if (bStopFlag)
        return;
    // Nothing from a key frame on: there is nothing to play.
    if (!tagsFound || recorded == 0 || size <= MetadataWindow) {
        emit WriteStatus(false, m_bSecondStatus, fileName);
        return;
    }
    // The integer division drops the fraction: times 1000 and 6900 give 5 seconds. This has to
    // come before the log is closed, since fpScanLog is part of the condition.
    const double duration = lastTime > firstTime && fpScanLog ? double((lastTime - firstTime) / 1000) : 0.0;

    // Stream properties from the file's own metadata tag near its start.
    QByteArray properties[7];
    bool metadata = false;
    // The search does not end at the first metadata tag, so a later one in the window replaces the
    // values it also names.
    for (quint64 n = 0; n < MetadataWindow && !bStopFlag; ++n) {
        if (m_damaged.byteAt(n) != 18)
            continue;
        const quint32 tagSize = wellFormedTag(m_damaged, trailers, n);
        if (tagSize == 0)
            continue;
        metadata = true;
        QByteArray tag(int(tagSize), '\0');
        m_damaged.read(n, tag.data(), int(tagSize));
        for (int i = 0; i < 7; ++i) {
            const QByteArray name(kProperties[i]);
            const int at = tag.indexOf(name, MetadataNameOffset);
            // The name is followed by a type byte and an 8-byte value, hence the 9. For "width" at
            // 60 the value is bytes 66 to 73, kept in file order and written back unchanged.
            if (at >= 0 && at + name.size() + 9 <= tag.size())
                properties[i] = tag.mid(at + name.size() + 1, 8);
        }
    }
    // Closing pushes out the lines still buffered, which the copy loop needs when it opens the log
    // again by its path.
    if (fpScanLog) {
        fclose(fpScanLog);
        fpScanLog = nullptr;
    }
    if (bStopFlag)
        return;

    QString outputPath = strRepairedDir + "/" + fileName;
    fpRepaired = CreateOutput(outputPath);
    if (!fpRepaired) {
        emit WriteStatus(false, m_bSecondStatus, fileName);
        return;
    }
    dwOffset = 0;
    m_nFilePos = 0;
    m_bWriteFailed = false;

    AtomBytes script;
    script.u8(2).u16(10).bytes("onMetaData").u8(8).u32(15);
    script.u16(8).bytes("duration").u8(0).bytes(amfDouble(duration));
    script.u16(9).bytes("starttime").u8(0).zeros(8);
    if (metadata) {
        for (int i = 0; i < 7; ++i) {
            const QByteArray name(kProperties[i]);
            const QByteArray value = properties[i].size() == 8 ? properties[i] : QByteArray(8, '\0');
            script.u16(quint16(name.size())).bytes(name).u8(0).bytes(value);
        }
    }
    // The array ends with an empty name and the object-end marker.
    script.u16(0).u8(9);
    // The tag header comes before the data but holds its size, so the script is built in full
    // first. Without source metadata it is 60 bytes, and the trailer written after it is 71.
    const quint32 dataSize = quint32(script.size());
    PutBytes(AtomBytes().bytes("FLV").u8(1).u8(5).u32(9).u32(0).data());
    PutBytes(AtomBytes().u8(18).u8(quint8(dataSize >> 16)).u16(quint16(dataSize)).zeros(7).data());
    PutBytes(script.data());
    PutBE32(dataSize + 11);

    QFile logFile(strLogPath);
    quint64 copied = 0;
    if (logFile.open(QIODevice::ReadOnly)) {
        QTextStream lines(&logFile);
        QSimpleEncrypt scrambler(m_nScanLogKey);
        QByteArray block;
        while (!lines.atEnd() && !bStopFlag && !m_bWriteFailed) {
            const QStringList parts =
                scrambler.decryptToString(lines.readLine().trimmed()).split(' ', Qt::SkipEmptyParts);
            if (parts.size() < 2)
                continue;
            bool offsetOk = false, lengthOk = false;
            const quint64 offset = parts[0].trimmed().toULongLong(&offsetOk);
            // The logged size lacks the trailer, so 4 is added and each tag brings its own along:
            // 111 in the log copies 115 bytes.
            const quint64 length = parts[1].trimmed().toULongLong(&lengthOk) + 4;
            // Testing the offset first keeps size - offset from wrapping below zero.
            if (!offsetOk || !lengthOk || offset > size || length > size - offset)
                continue;
            block.resize(int(length));
            m_damaged.read(offset, block.data(), int(length));
            PutBytes(block);
            ++copied;
        }
    }
    // Buffered bytes may fail to reach the disk only now, so the flush is checked before the
    // result is decided.
    if (fflush(fpRepaired) != 0)
        m_bWriteFailed = true;
    fclose(fpRepaired);
    fpRepaired = nullptr;
    bHeaderFound = true;
    if (bStopFlag)
        return;
    const bool repaired = copied > 0 && !m_bWriteFailed;
    if (!repaired) {
        QFile::remove(outputPath);
        strDeletedList.removeAll(outputPath);
    }
    emit WriteStatus(OutputDecodes(repaired), m_bSecondStatus, fileName);
}
