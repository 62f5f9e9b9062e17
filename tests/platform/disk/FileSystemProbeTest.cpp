// File-system facts read in this process, against the blkid command probing
// the same volumes (made by the formatting tools at test time).

#include "platform/disk/FileSystemProbe.h"
#include "platform/tools/ToolRunner.h"
#include "tests/support/TestTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

constexpr long long kVolumeMiB = 1024 * 1024;

struct Volume
{
    const char* name;
    long long bytes;     // the file is made this size first; 0 when the tool makes it
    const char* program;
    QStringList args;    // "IMG" stands for the file, "TREE" for a folder of files
    long long placedAt;  // bytes of zeros before the volume in its image
    long long extent;    // bytes probed from there, as a partition's size; 0 to the image's end
};

// Runs a formatting tool; hfsutils keep their state in $HOME, here the tree.
bool Format(TestTree& tree, const Volume& volume, const QString& image)
{
    if (volume.bytes && !QFile(image).resize(volume.bytes))
        return false;
    QStringList args;
    for (const QString& arg : volume.args)
        args << (arg == QLatin1String("IMG") ? image : arg == QLatin1String("TREE") ? tree.Path(QStringLiteral("files")) : arg);
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), tree.Path());
    tool.setProcessEnvironment(environment);
    tool.start(QString::fromLatin1(volume.program), args);
    return tool.waitForFinished(60000) && tool.exitCode() == 0;
}

QString Placed(TestTree& tree, const QString& volume, long long offset)
{
    QFile source(volume);
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    const QString path = tree.Write(QStringLiteral("placed.img"), QByteArray());
    QFile disk(path);
    if (!disk.open(QIODevice::ReadWrite) || !disk.resize(offset) || !disk.seek(offset))
        return QString();
    disk.write(source.readAll());
    return path;
}

// What the blkid command prints of the volume at `offset`, `extent` bytes
// long (to the image's end when 0 or when the extent runs past it): label,
// type, version and UUID, its escapes undone.
std::string BlkidFacts(const QString& image, long long offset, long long extent = 0)
{
    QStringList args{QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("export"), QStringLiteral("--offset"),
                     QString::number(offset)};
    if (extent > 0 && offset + extent <= QFileInfo(image).size())
        args << QStringLiteral("--size") << QString::number(extent);
    QProcess blkid;
    blkid.start(QStringLiteral("blkid"), args << image);
    blkid.waitForFinished(60000);
    QStringList facts{QString(), QString(), QString(), QString()};
    const QStringList keys{QStringLiteral("LABEL"), QStringLiteral("TYPE"), QStringLiteral("VERSION"), QStringLiteral("UUID")};
    static const QRegularExpression escaped(QStringLiteral("\\\\(.)"));
    for (const QByteArray& line : blkid.readAllStandardOutput().split('\n')) {
        const int equals = line.indexOf('=');
        const int key = keys.indexOf(QString::fromUtf8(line.left(equals)));
        if (equals > 0 && key >= 0)
            facts[key] = QString::fromUtf8(line.mid(equals + 1)).replace(escaped, QStringLiteral("\\1"));
    }
    return facts.join(QLatin1Char('|')).toStdString();
}

std::string Facts(const DiskFact& fact)
{
    return QStringList{fact.label, fact.fsType, fact.fsVersion, fact.uuid}.join(QLatin1Char('|')).toStdString();
}

// Answers for a tool while it lives, so that a run of it would go unseen.
class SilentTool
{
public:
    explicit SilentTool(const QString& program) : m_program(program)
    {
        ToolRunner::SetStandIn(m_program, [](const QStringList&) { return ToolOutput::Printed(QString(), 2); });
    }
    ~SilentTool() { ToolRunner::SetStandIn(m_program, {}); }

private:
    QString m_program;
};

} // namespace

TEST(FileSystemProbe, GivesWhatTheBlkidCommandGivesWithoutStartingIt)
{
    const Volume volumes[] = {
        {"FAT12", 2 * kVolumeMiB, "mkfs.fat", {"-F", "12", "-n", "SMALL", "IMG"}, 0, 0},
        {"FAT16 with a blank in its label", 16 * kVolumeMiB, "mkfs.fat", {"-F", "16", "-n", "MY DISK", "IMG"}, 0, 0},
        {"FAT16 without a label", 16 * kVolumeMiB, "mkfs.fat", {"-F", "16", "IMG"}, 0, 0},
        {"FAT32 in a partition", 34 * kVolumeMiB, "mkfs.fat", {"-F", "32", "-s", "1", "-n", "LOGICTWO", "IMG"}, 22020096, 0},
        {"FAT32 in a partition of its own size", 34 * kVolumeMiB, "mkfs.fat", {"-F", "32", "-s", "1", "-n", "OWNSIZE", "IMG"},
         1048576, 34 * kVolumeMiB},
        {"FAT16 in a partition that runs past the image's end", 16 * kVolumeMiB, "mkfs.fat", {"-F", "16", "-n", "CUT", "IMG"},
         1048576, 64 * kVolumeMiB},
        {"exFAT with shell characters in its label", 32 * kVolumeMiB, "mkfs.exfat", {"-L", "A B$\"C", "IMG"}, 0, 0},
        {"NTFS", 32 * kVolumeMiB, "mkntfs", {"-q", "-F", "-Q", "-L", "NTFSVOL", "IMG"}, 0, 0},
        {"NTFS in a partition of its own size", 32 * kVolumeMiB, "mkntfs", {"-q", "-F", "-Q", "-L", "NTFSPART", "IMG"},
         1048576, 32 * kVolumeMiB},
        {"HFS", 4 * kVolumeMiB, "hformat", {"-l", "Old Mac", "IMG"}, 0, 0},
        {"ISO 9660 with Joliet", 0, "genisoimage", {"-quiet", "-J", "-V", "DISC_JOLIET", "-o", "IMG", "TREE"}, 0, 0},
        {"ISO 9660 with Joliet, Rock Ridge and UDF", 0, "genisoimage",
         {"-quiet", "-J", "-R", "-udf", "-V", "DISC_HYBRID", "-o", "IMG", "TREE"}, 0, 0},
        {"UDF", 4 * kVolumeMiB, "mkudffs", {"--media-type=dvd", "--blocksize=2048", "--label=DISC_UDF", "IMG"}, 0, 0},
        {"zeros", 4 * kVolumeMiB, "true", {}, 0, 0},
    };
    for (const Volume& volume : volumes) {
        SCOPED_TRACE(volume.name);
        TestTree tree;
        tree.Write(QStringLiteral("files/a.txt"), "a\n");
        QString image = tree.Path(QStringLiteral("volume.img"));
        QFile(image).open(QIODevice::WriteOnly);
        ASSERT_TRUE(Format(tree, volume, image));
        if (volume.placedAt)
            image = Placed(tree, image, volume.placedAt);
        const std::string expected = BlkidFacts(image, volume.placedAt, volume.extent);
        ASSERT_EQ(expected == "|||", QLatin1String(volume.name) == QLatin1String("zeros"));

        const SilentTool blkid(QStringLiteral("blkid"));
        DiskFact fact;
        ProbeFileSystem(image, volume.placedAt, volume.extent, &fact);
        EXPECT_EQ(Facts(fact), expected);
    }
}

TEST(FileSystemProbe, TwoFileSystemsInOneAreaGiveNone)
{
    // A FAT volume with a disc's volume descriptors copied over its 32nd
    // KiB: the command names neither, and neither does the probe.
    TestTree tree;
    tree.Write(QStringLiteral("files/a.txt"), "a\n");
    const QString fat = tree.Path(QStringLiteral("both.img"));
    const QString disc = tree.Path(QStringLiteral("disc.iso"));
    QFile(fat).open(QIODevice::WriteOnly);
    ASSERT_TRUE(Format(tree, {"FAT16", 16 * kVolumeMiB, "mkfs.fat", {"-F", "16", "-n", "BOTH", "IMG"}, 0, 0}, fat));
    ASSERT_TRUE(Format(tree, {"ISO 9660", 0, "genisoimage", {"-quiet", "-V", "DISC", "-o", "IMG", "TREE"}, 0, 0}, disc));
    {
        QFile from(disc);
        QFile to(fat);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly) && from.seek(32768));
        ASSERT_TRUE(to.open(QIODevice::ReadWrite) && to.seek(32768));
        to.write(from.read(4096));
    }
    ASSERT_EQ(BlkidFacts(fat, 0), "|||");
    DiskFact fact;
    ProbeFileSystem(fat, 0, 0, &fact);
    EXPECT_EQ(Facts(fact), "|||");
}
