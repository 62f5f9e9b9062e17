// Partition tables read in this process, against sfdisk reading the same
// images (made by sfdisk at test time).

#include "platform/disk/DiskFactSources.h"
#include "platform/disk/PartitionTables.h"
#include "platform/tools/ToolRunner.h"
#include "tests/support/TestTree.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

constexpr long long kTableMiB = 1024 * 1024;

// Runs a tool with its error output kept apart; standard output only.
QByteArray ToolStdout(const QString& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(program, args);
    process.write(input);
    // Closing the channel gives the tool end of input once the script is written; sfdisk reads its
    // script to the end and would otherwise wait until the timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

QString MakeImage(TestTree& tree, const QString& name, long long bytes, const QByteArray& script)
{
    const QString path = tree.Write(name, QByteArray());
    QFile file(path);
    // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(bytes));
    file.close();
    ToolStdout(QStringLiteral("sfdisk"), {QStringLiteral("-q"), path}, script);
    return path;
}

// The table kind, then each partition as "number start size type", a line each.
std::string Rows(const QString& kind, const QList<DiskFact>& partitions)
{
    QStringList rows{kind};
    for (const DiskFact& part : partitions)
        rows << QStringLiteral("%1 %2 %3 %4").arg(part.partitionNumber).arg(part.startSector).arg(part.size / 512).arg(part.partitionType);
    return rows.join(QLatin1Char('\n')).toStdString();
}

// What sfdisk itself lists, in the same lines.
std::string SfdiskRows(const QString& image)
{
    const QJsonObject table =
        QJsonDocument::fromJson(ToolStdout(QStringLiteral("sfdisk"), {QStringLiteral("-J"), image})).object().value(QStringLiteral("partitiontable")).toObject();
    QStringList rows{table.value(QStringLiteral("label")).toString()};
    // Takes the partition number from the end of the node name, so "slot 2 empty.img3" gives 3 and
    // the digit inside the name is passed over.
    static const QRegularExpression number(QStringLiteral("(\\d+)$"));
    for (const QJsonValue& value : table.value(QStringLiteral("partitions")).toArray()) {
        const QJsonObject entry = value.toObject();
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(number.match(entry.value(QStringLiteral("node")).toString()).captured(1))
                    .arg(entry.value(QStringLiteral("start")).toVariant().toLongLong())
                    .arg(entry.value(QStringLiteral("size")).toVariant().toLongLong())
                    .arg(entry.value(QStringLiteral("type")).toString());
    }
    // A table without entries is no table to the drive list.
    return (rows.size() == 1 ? QStringList{QString()} : rows).join(QLatin1Char('\n')).toStdString();
}

// Overwrites bytes in place without changing what surrounds them. The ASSERTs end only this
// function, and the data reaches the image when `file` is destroyed on return, before the caller
// reads it.
void Patch(const QString& image, long long offset, const QByteArray& bytes)
{
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What the reader makes of an image that holds no table it vouches for:
// no kind and no partitions either way.
TableRead Verdict(const QString& image)
{
    QString kind;
    QList<DiskFact> partitions;
    const TableRead read = ReadMbrOrGpt(image, &kind, &partitions);
    EXPECT_TRUE(kind.isEmpty());
    EXPECT_TRUE(partitions.isEmpty());
    return read;
}

// Counts the runs of a tool while it lives; the tool is not really started.
class ToolCount
{
public:
    explicit ToolCount(const QString& program) : m_program(program)
    {
        ToolRunner::SetStandIn(m_program, [this](const QStringList&) {
            ++runs;
            return ToolOutput::Printed(QString(), 1);
        });
    }
    ~ToolCount() { ToolRunner::SetStandIn(m_program, {}); }
    int runs = 0;

private:
    QString m_program;
};

struct Layout
{
    const char* name;
    const char* script;
    const char* deleted; // a slot emptied after writing, or null
};

// Names double as image file names and must stay distinct within the one tree. Deleting slot 2
// leaves numbers 1 and 3, which shows whether the reader keeps slot numbers instead of counting
// entries. Starts and sizes are in sectors, and each layout fits the 65536 sectors of a 32 MiB
// image.
const Layout kLayouts[] = {
    {"two primaries", "label: dos\nstart=2048,size=4096,type=83\nstart=6144,size=4096,type=c\n", nullptr},
    {"slot 2 empty", "label: dos\nstart=2048,size=2048,type=7\nstart=4096,size=2048,type=83\nstart=6144,size=2048,type=b\n", "2"},
    {"boot flag and a slot-4 extended chain",
     "label: dos\nstart=2048,size=2048,type=83,bootable\nstart=4096,size=2048,type=ef\nstart=6144,size=2048,type=a5\n"
     "start=8192,size=40960,type=f\nstart=10240,size=4096,type=83\nstart=16384,size=8192,type=b\nstart=26624,size=2048,type=82\n",
     nullptr},
    {"extended holding nothing", "label: dos\nstart=2048,size=4096,type=83\nstart=8192,size=8192,type=5\n", nullptr},
    {"gpt", "label: gpt\nstart=2048,size=2048,type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B\n"
            "start=4096,size=8192,type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\nstart=12288,size=4096,type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n",
     "2"},
    {"gpt without entries", "label: gpt\n", nullptr},
};

} // namespace

TEST(PartitionTables, OrdinaryTablesReadAsSfdiskReadsThemWithoutStartingIt)
{
    TestTree tree;
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const QString image = MakeImage(tree, QString::fromLatin1(layout.name) + QStringLiteral(".img"), 32 * kTableMiB, layout.script);
        if (layout.deleted)
            ToolStdout(QStringLiteral("sfdisk"), {QStringLiteral("-q"), QStringLiteral("--delete"), image, QLatin1String(layout.deleted)});
        const std::string expected = SfdiskRows(image);

        ToolCount sfdisk(QStringLiteral("sfdisk"));
        QList<DiskFact> partitions;
        const QString kind = ReadPartitionTable(image, &partitions);
        EXPECT_EQ(Rows(kind, partitions), expected);
        EXPECT_EQ(sfdisk.runs, 0);
    }
}

TEST(PartitionTables, AnythingOutOfTheOrdinaryIsLeftToSfdisk)
{
    TestTree tree;
    // The extended partition covers sectors 4096 to 24575 and holds two logical partitions, so its
    // first record has a link to a second one. `damages` keeps pointers into this array, which
    // must outlive it.
    const QByteArray mbr = "label: dos\nstart=2048,size=2048,type=83\nstart=4096,size=20480,type=5\n"
                           "start=6144,size=2048,type=83\nstart=10240,size=2048,type=83\n";
    struct Damage
    {
        const char* name;
        const char* script;
        long long offset; // where `bytes` are written, -1 to grow the image instead
        QByteArray bytes;
    };
    // MBR slots start at byte 446, 16 bytes each, with the type at +4 and the start at +8. Writing
    // 83 at 466 therefore gives slot 2 a type but no size. Links count from the extended start, so
    // a zero link leads back to sector 4096. The added extended slot starts at 0x6000, or 24576,
    // just past the first. In the GPT cases, 528 is the header's checksum, and 1056 is the low
    // byte of the first entry's start, turning 2048 into 2049.
    const Damage damages[] = {
        {"a slot with a type and no size", "label: dos\nstart=2048,size=2048,type=83\n", 446 + 16 + 4, QByteArray::fromHex("83")},
        {"a logical partition's link back to its own record", mbr.constData(), 4096LL * 512 + 446 + 16 + 8,
         QByteArray::fromHex("00000000")},
        {"a second extended slot", mbr.constData(), 446 + 32, QByteArray::fromHex("00000000050000000060000000100000")},
        {"a GPT header with a wrong checksum", "label: gpt\nstart=2048,size=2048\n", 512 + 16, QByteArray::fromHex("01020304")},
        {"a GPT image grown after writing", "label: gpt\nstart=2048,size=2048\n", -1, QByteArray()},
        {"a GPT entry that differs from the backup", "label: gpt\nstart=2048,size=2048\n", 1024 + 32, QByteArray::fromHex("01")},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const QString image = MakeImage(tree, QString::fromLatin1(damage.name) + QStringLiteral(".img"), 32 * kTableMiB, damage.script);
        if (damage.offset < 0) {
            QFile file(image);
            // The backup GPT stays at the old 32 MiB end, no longer in the last sector of the
            // image.
            ASSERT_TRUE(file.resize(40 * kTableMiB));
        } else {
            Patch(image, damage.offset, damage.bytes);
        }
        EXPECT_EQ(Verdict(image), TableRead::Unclear);
    }
}

// A FAT boot sector ends in the same 55 AA signature as an MBR, so the signature alone must not
// count as a table. The text image has no signature at all. Both must give None, not Unclear.
TEST(PartitionTables, BootSectorsAndForeignDisksHoldNoTable)
{
    TestTree tree;
    const QString fat = tree.Write(QStringLiteral("fat.img"), QByteArray());
    ASSERT_TRUE(QFile(fat).resize(8 * kTableMiB));
    ToolStdout(QStringLiteral("mkfs.fat"), {QStringLiteral("-F"), QStringLiteral("16"), fat});
    const QString text = tree.Write(QStringLiteral("text.img"), QByteArray(64 * 1024, 'x'));
    for (const QString& image : {fat, text}) {
        SCOPED_TRACE(image.toStdString());
        EXPECT_EQ(Verdict(image), TableRead::None);
    }
}

TEST(PartitionTables, SfdiskWarningsDoNotHideTheTable)
{
    // sfdisk warns on its error output that the backup GPT is not at the end
    // of a grown image, and still lists the table.
    TestTree tree;
    const QString image = MakeImage(tree, QStringLiteral("grown.img"), 32 * kTableMiB, "label: gpt\nstart=2048,size=2048\n");
    ASSERT_TRUE(QFile(image).resize(40 * kTableMiB));
    QList<DiskFact> partitions;
    // Rows takes the list by reference and runs after its arguments are evaluated, so it sees the
    // partitions the read has filled in.
    EXPECT_EQ(Rows(ReadPartitionTable(image, &partitions), partitions), SfdiskRows(image));
    // Guards against both sides agreeing on an empty string, which SfdiskRows also returns when
    // sfdisk lists nothing.
    EXPECT_EQ(partitions.size(), 1);
}
