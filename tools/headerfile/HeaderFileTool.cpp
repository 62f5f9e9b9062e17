// Build-time tool: turns the readable signature table into HeaderFile.cfg and
// reads the written file back, failing the build when the two disagree.
//   HeaderFileTool <table> <HeaderFile.cfg>

#include "recovery/filetypes/HeaderFileFormat.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstring>

namespace {

// Hands back the failing exit status, so that main can report and leave in one statement.
int Fail(const QString& message)
{
    QTextStream(stderr) << "HeaderFileTool: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail(QStringLiteral("usage: HeaderFileTool <table> <HeaderFile.cfg>"));

    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return Fail(QStringLiteral("cannot read %1").arg(table.fileName()));
    QList<tagAppendHdrFile> records;
    QString error;
    if (!HeaderFileFormat::ParseTable(QString::fromUtf8(table.readAll()), &records, &error))
        return Fail(QStringLiteral("%1: %2").arg(table.fileName(), error));
    // An empty table would pass each check below: no bytes written, a matching size of 0 and no
    // record to compare.
    if (records.isEmpty())
        return Fail(QStringLiteral("%1 holds no record").arg(table.fileName()));

    // Records are joined with no header or separator, so record i starts at i * kRecordSize, which
    // the read-back relies on.
    QByteArray bytes;
    for (const tagAppendHdrFile& record : records)
        bytes += HeaderFileFormat::ToFileBytes(record);

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier output as it was.
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return Fail(QStringLiteral("cannot write %1").arg(out.fileName()));

    // Read back: every record decodes to what the table said and prints as its line.
    QFile check(QString::fromLocal8Bit(argv[2]));
    if (!check.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot reopen %1").arg(check.fileName()));
    const QByteArray written = check.readAll();
    // This also keeps the pointer arithmetic in the loop below inside the buffer.
    if (written.size() != records.size() * HeaderFileFormat::kRecordSize)
        return Fail(QStringLiteral("written file has the wrong size"));
    for (int i = 0; i < records.size(); ++i) {
        const tagAppendHdrFile back =
            HeaderFileFormat::FromFileBytes(written.constData() + i * HeaderFileFormat::kRecordSize);
        // memcmp looks at whole structures, including padding and bytes behind the end of a text,
        // so parsing and decoding must fill those alike. The printed lines are compared as well,
        // which covers ToTableLine.
        if (std::memcmp(&back, &records[i], sizeof back) != 0
            || HeaderFileFormat::ToTableLine(back) != HeaderFileFormat::ToTableLine(records[i]))
            return Fail(QStringLiteral("record %1 does not read back").arg(i + 1));
    }
    return 0;
}
