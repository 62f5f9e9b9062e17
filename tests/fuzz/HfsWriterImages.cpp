// Writes small HFS+ volumes of the test-side writer into a folder, as fuzz
// seeds for the HFS targets: each is as large as the targets' longest input,
// so the whole volume, alternate header included, is a seed.
//   hfs_writer_images <folder>

#include "tests/recovery/filesystems/hfs/HfsVolumeWriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

constexpr qint64 kVolumeBytes = 256 * 1024;

bool Write(const QString& path, const HfsVolumeWriter& writer)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(kVolumeBytes))
        return false;
    file.close();
    return writer.WriteOver(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;

    HfsVolumeWriter links;   // extents overflow, resource fork, file and directory hard links
    links.fuller = true;
    links.directoryLink = true;
    HfsVolumeWriter hfsx;
    hfsx.fuller = true;
    hfsx.caseSensitive = true;
    HfsVolumeWriter journaled;   // the journal keeps an older leaf with a deleted file
    journaled.deletedName = QStringLiteral("gone.txt");
    journaled.deletedBytes = QByteArray("the bytes of a deleted file\n").repeated(40);

    const struct
    {
        const char* name;
        const HfsVolumeWriter& writer;
    } volumes[] = {{"writer-links.img", links}, {"writer-hfsx.img", hfsx}, {"writer-journal.img", journaled}};
    for (const auto& v : volumes) {
        if (!Write(folder.filePath(QString::fromLatin1(v.name)), v.writer)) {
            std::fprintf(stderr, "%s: the volume does not fit\n", v.name);
            return 1;
        }
    }
    return 0;
}
