/*
 * Writes scan logs with ScanLogWriter and reads them back with ScanLogReader, checking which lines
 * count as samples and that equal records do not look equal on disk. Writer and reader share only
 * the file and the key number. The writer goes out of scope and the file is closed before a reader
 * opens the path.
 */
#include "videorepair/engine/ScanLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ScanLog, ReaderTakesSampleLinesOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("logFile.txt");
    FILE* file = fopen(QFile::encodeName(path).constData(), "w+");
    ASSERT_NE(file, nullptr);
    {
        ScanLogWriter log(file, 42);
        log.writeText("FrameWidthFF1920");
        log.writeVideo(4096, 7000);
        log.writeText("TimeScaleSound = 44100", "\r\n");
        log.writeAudio(11096, 300);
        log.writeVideo(0, 0);                // no bytes: never a sample
        log.writeVideo(20000, 5000);          // reaches past a 24,000-byte source
        log.writeVideo(11396, 12604);         // ends at the last byte
        fputs("bm90IGEgbGluZQ==\n\n", file);  // random base64 and an empty line
        log.writeAudio(100, 50);
    }
    fclose(file);

    ScanLogReader reader(path, 42, 24000);
    QList<QList<quint64>> got;
    ScanLogRecord record;
    while (reader.next(record))
        got.append({quint64(record.video), record.offset, record.size});
    // Log order, not offset order: the record at 100 stays last. 11396 + 12604 = 24000 just fits
    // the source, while 20000 + 5000 = 25000 does not.
    const QList<QList<quint64>> expected{{1, 4096, 7000}, {0, 11096, 300}, {1, 11396, 12604}, {0, 100, 50}};
    EXPECT_EQ(got, expected);

    ScanLogReader limited(path, 42, 24000, 2);
    int count = 0;
    while (limited.next(record))
        ++count;
    // Four records qualify above, so a count of 2 can only come from the limit.
    EXPECT_EQ(count, 2);

    ScanLogReader wrongKey(path, 43, 24000);
    EXPECT_FALSE(wrongKey.next(record));
}

TEST(ScanLog, SameRecordGivesDifferentLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("logFile.txt");
    FILE* file = fopen(QFile::encodeName(path).constData(), "w+");
    ASSERT_NE(file, nullptr);
    {
        ScanLogWriter log(file, 7);
        int next = 0;
        // A counter in place of chance makes the run repeatable, yet keeps giving new values from
        // one line to the next.
        log.scrambler().setRandomSource([&next] { return quint8(++next); });
        log.writeVideo(48, 3958);
        log.writeVideo(48, 3958);
    }
    fclose(file);
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = text.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_NE(lines[0], lines[1]);
    ScanLogReader reader(path, 7, 1 << 20);
    ScanLogRecord a, b;
    ASSERT_TRUE(reader.next(a));
    ASSERT_TRUE(reader.next(b));
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.size, b.size);
}
