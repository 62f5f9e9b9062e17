/*
 * Writes and reads the scan log, in which a record is a line of text scrambled on its own.
 * ScanLogWriter appends tagged samples or plain ranges; ScanLogReader and ScanLogRangeReader
 * unscramble line by line and pass on only records that parse and fit the source. Both sides must
 * use the same key, which scanLogKey supplies.
 */
#include "videorepair/engine/ScanLog.h"

#include <QSettings>

namespace {
constexpr quint64 DefaultScanLogKey = 0x5a7c3e91d2b4f806ULL;
}

quint64 scanLogKey()
{
    QSettings settings;
    bool ok = false;
    const quint64 key = settings.value("VideoRepair/ScanLogKey").toULongLong(&ok);
    // ok stays false when the setting is absent or is not a number.
    return ok ? key : DefaultScanLogKey;
}

void ScanLogWriter::writeText(const QString& text, const char* lineEnd)
{
    if (!m_log)
        return;
    // The line end is added after scrambling, so readers can split the file into lines before they
    // unscramble.
    const QByteArray line = (m_scrambler.encryptToString(text) + QLatin1String(lineEnd)).toLatin1();
    fseeko(m_log, 0, SEEK_END);
    fwrite(line.constData(), 1, size_t(line.size()), m_log);
}

void ScanLogWriter::writeSample(const char* tag, quint64 offset, quint64 size)
{
    // For offset 4096 and size 512 the text is "AVCFF4096FFSizeFF512", which next() splits at "FF"
    // into four fields; decimal digits can never contain the separator.
    writeText(QLatin1String(tag) + QLatin1String("FF") + QString::number(offset) +
              QLatin1String("FFSizeFF") + QString::number(size));
}

ScanLogReader::ScanLogReader(const QString& path, quint64 key, quint64 sourceSize, quint64 maxRecords)
    : m_file(path), m_scrambler(key), m_sourceSize(sourceSize), m_left(maxRecords)
{
    // When the file does not open, m_stream stays null and next() returns false at once.
    if (m_file.open(QIODevice::ReadOnly))
        m_stream = std::make_unique<QTextStream>(&m_file);
}

bool ScanLogReader::next(ScanLogRecord& record)
{
    while (m_left > 0 && m_stream && !m_stream->atEnd()) {
        const QString text = m_scrambler.decryptToString(m_stream->readLine().trimmed());
        const QStringList fields = text.split(QLatin1String("FF"), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (fields.size() < 4)
            continue;
        const bool video = fields[0] == QLatin1String("AVC");
        if (!video && fields[0] != QLatin1String("AAC"))
            continue;
        bool offsetOk = false;
        bool sizeOk = false;
        // record is overwritten before the checks, so it is meaningful only after a true return.
        record.video = video;
        record.offset = fields[1].toULongLong(&offsetOk, 10);
        record.size = fields[3].toUInt(&sizeOk, 10);
        // The offset is tested first so that the subtraction cannot wrap.
        if (!offsetOk || !sizeOk || record.size == 0 || record.offset > m_sourceSize ||
            record.size > m_sourceSize - record.offset)
            continue;
        --m_left;
        return true;
    }
    return false;
}

void ScanLogWriter::writeRange(quint64 offset, quint64 size)
{
    // This "\r\n" is scrambled with the text, and writeText adds its own "\n"; the range reader
    // trims it off the size.
    writeText(QString::number(offset) + QLatin1Char(' ') + QString::number(size) + QLatin1String("\r\n"));
}

ScanLogRangeReader::ScanLogRangeReader(const QString& path, quint64 key, quint64 sourceSize, bool allowEmpty)
    : m_file(path), m_scrambler(key), m_sourceSize(sourceSize), m_allowEmpty(allowEmpty)
{
    if (m_file.open(QIODevice::ReadOnly))
        m_stream = std::make_unique<QTextStream>(&m_file);
}

bool ScanLogRangeReader::next(quint64& offset, quint64& size)
{
    while (m_stream && !m_stream->atEnd()) {
        const QStringList parts =
            m_scrambler.decryptToString(m_stream->readLine().trimmed()).split(' ', Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        bool offsetOk = false;
        bool sizeOk = false;
        offset = parts[0].trimmed().toULongLong(&offsetOk, 10);
        size = parts[1].trimmed().toULongLong(&sizeOk, 10);
        if (offsetOk && sizeOk && (size != 0 || m_allowEmpty) && offset <= m_sourceSize && size <= m_sourceSize - offset)
            return true;
    }
    return false;
}
