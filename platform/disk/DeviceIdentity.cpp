#include "platform/disk/DeviceIdentity.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

QString SysfsValue(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
}

} // namespace

namespace DeviceIdentity {

QString Of(const QString& path)
{
    struct stat info;
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    if (S_ISBLK(info.st_mode)) {
        const QString number = QStringLiteral("%1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
        const QString sysfs = QStringLiteral("/sys/dev/block/") + number;
        // A partition's folder lies inside its disk's, which holds the
        // sequence number.
        QString sequence = SysfsValue(sysfs + QStringLiteral("/diskseq"));
        if (sequence.isEmpty())
            sequence = SysfsValue(sysfs + QStringLiteral("/../diskseq"));
        return QStringLiteral("block %1 seq %2 start %3 size %4")
            .arg(number, sequence, SysfsValue(sysfs + QStringLiteral("/start")),
                 SysfsValue(sysfs + QStringLiteral("/size")));
    }
    // A freed inode number is soon given to the next file: a replaced image
    // shows by its size and time too.
    return QStringLiteral("file %1 %2 size %3 time %4.%5")
        .arg(info.st_dev)
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec);
}

} // namespace DeviceIdentity
