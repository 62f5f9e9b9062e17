#pragma once
// The scan log carries the samples a scanner found to the writers of the
// repaired file: one scrambled line per record, written in the order found.
#include "videorepair/engine/QSimpleEncrypt.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>

// The one scan-log key, read from the settings ("VideoRepair/ScanLogKey")
// with a built-in default; every writer and reader of a file uses the same.
quint64 scanLogKey();

class ScanLogWriter {
public:
    ScanLogWriter(FILE* log, quint64 key) : m_log(log), m_scrambler(key) {}

    void writeText(const QString& text, const char* lineEnd = "\n");
    void writeSample(const char* tag, quint64 offset, quint64 size);
    void writeVideo(quint64 offset, quint64 size) { writeSample("AVC", offset, size); }
    void writeAudio(quint64 offset, quint64 size) { writeSample("AAC", offset, size); }
    // A record of the containers that copy whole elements: "offset size".
    void writeRange(quint64 offset, quint64 size);
    QSimpleEncrypt& scrambler() { return m_scrambler; }

private:
    FILE* m_log;
    QSimpleEncrypt m_scrambler;
};

struct ScanLogRecord {
    bool video = false;
    quint64 offset = 0;
    quint32 size = 0;
};

// Reads the "AVC" and "AAC" records of a log from its start, skipping every
// other line and every line that does not unscramble. Records of no bytes or
// not wholly inside the source (of sourceSize bytes) are skipped as well, and
// reading ends after maxRecords records.
class ScanLogReader {
public:
    ScanLogReader(const QString& path, quint64 key, quint64 sourceSize,
                  quint64 maxRecords = ~quint64(0));
    bool next(ScanLogRecord& record);

private:
    QFile m_file;
    std::unique_ptr<QTextStream> m_stream;
    QSimpleEncrypt m_scrambler;
    quint64 m_sourceSize;
    quint64 m_left;
};

// Reads the "offset size" records of a log, skipping every line that does not
// unscramble into two numbers and every range not wholly inside the source
// (of sourceSize bytes). Empty ranges are skipped unless allowEmpty is set.
class ScanLogRangeReader {
public:
    ScanLogRangeReader(const QString& path, quint64 key, quint64 sourceSize, bool allowEmpty = false);
    bool next(quint64& offset, quint64& size);

private:
    QFile m_file;
    std::unique_ptr<QTextStream> m_stream;
    QSimpleEncrypt m_scrambler;
    quint64 m_sourceSize;
    bool m_allowEmpty;
};
