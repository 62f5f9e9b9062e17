/*
 * Supplies two HFS+ test volumes, each made on first use and then reused. The writer's volume is
 * built under a temporary name and renamed once fls has listed it in full, so an interrupted run
 * leaves nothing under the final name. HfsBenchVolume makes the chosen one and tells where it
 * lies, in sectors.
 */
#include "HfsBenchImage.h"

#include "BenchMain.h"
#include "HfsVolumeWriter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>

QString HfsXorrisoImage()
{
    return ScaledImage(HFS_BENCH_DIR, "hfsplus", ".iso");
}

QString HfsWriterImage()
{
    return ScaledImage(HFS_BENCH_DIR, "hfsplus-writer", ".img");
}

bool MakeHfsXorrisoImage()
{
    const QString image = HfsXorrisoImage();
    if (!QFileInfo::exists(image + QStringLiteral(".part")))
        QFile::remove(image);   // made only in part: made again
    return MakeScaledImage(image, HFS_BENCH_SCRIPT);
}

bool MakeHfsWriterImage()
{
    if (QFileInfo::exists(HfsWriterImage()))
        return true;
    const int files = BenchFolders() * 512;
    const QString made = HfsWriterImage() + QStringLiteral(".new");
    QFile file(made);
    // The size grows with the folders: 40 give 128 MiB, 400 give 1,280 MiB.
    if (!file.open(QIODevice::WriteOnly) || !file.resize((qint64(128) << 20) * BenchFolders() / 40))
        return false;
    file.close();
    HfsVolumeWriter writer;
    writer.bulkFiles = files;
    if (!writer.WriteOver(made))
        return false;
    QProcess fls;
    fls.start(QStringLiteral("fls"),
              {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("hfs"), made});
    // With -p each file's line carries its folder's path, so files and folders both match: 20,480
    // files in 40 folders must give 20,520.
    if (!fls.waitForFinished(600000) || fls.readAllStandardOutput().count("\tfolder ") != files + files / 512)
        return false;
    return QFile::rename(made, HfsWriterImage());
}

bool HfsBenchVolume(bool writer, long long& start, long long& length)
{
    if (writer) {
        if (!MakeHfsWriterImage())
            return false;
        start = 0;
        length = QFileInfo(HfsWriterImage()).size() / 512;
        return true;
    }
    if (!MakeHfsXorrisoImage())
        return false;
    QFile part(HfsXorrisoImage() + QStringLiteral(".part"));
    if (!part.open(QIODevice::ReadOnly))
        return false;
    // The .part file holds two numbers, start and length, parted by any white space.
    const QList<QByteArray> fields = part.readAll().simplified().split(' ');
    if (fields.size() != 2)
        return false;
    start = fields[0].toLongLong();
    length = fields[1].toLongLong();
    return true;
}
