/*
 * Keeps one process-wide table from BSD names to real paths, each access made under one mutex.
 * Callers register names first; resolving then strips the device prefix and looks up the rest,
 * while the reverse lookup walks the values. Results are copies, so they outlast the lock.
 */
#include "platform/DeviceNames.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Reads come from every engine and loader thread at once.
QMutex& RegistryLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, QString>& PathByName()
{
    static QHash<QString, QString> names;
    return names;
}

// "/dev/rdisk2s1" and "/dev/disk2s1" both give "disk2s1"; "/dev/sda" gives an empty text, which
// makes Resolve hand the path back.
QString BsdNameOfDevicePath(const QString& devicePath)
{
    for (const char* prefix : {"/dev/r", "/dev/"}) {
        const QString p = QString::fromLatin1(prefix);
        if (devicePath.startsWith(p)) {
            const QString name = devicePath.mid(p.size());
            if (name.startsWith(QLatin1String("disk")))
                return name;
        }
    }
    return QString();
}

} // namespace

namespace DeviceNames {

void Register(const QString& bsdName, const QString& path)
{
    QMutexLocker locker(&RegistryLock());
    PathByName().insert(bsdName, path);
}

void Unregister(const QString& bsdName)
{
    QMutexLocker locker(&RegistryLock());
    PathByName().remove(bsdName);
}

void Clear()
{
    QMutexLocker locker(&RegistryLock());
    PathByName().clear();
}

QString Resolve(const QString& devicePath)
{
    const QString name = BsdNameOfDevicePath(devicePath);
    if (name.isEmpty())
        return devicePath;
    QMutexLocker locker(&RegistryLock());
    return PathByName().value(name, devicePath);
}

QString BsdNameOf(const QString& path)
{
    QMutexLocker locker(&RegistryLock());
    const auto& names = PathByName();
    // A path registered under several names gives whichever the unordered hash reaches first.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == path)
            return it.key();
    }
    return QString();
}

} // namespace DeviceNames
