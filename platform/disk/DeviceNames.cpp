/*
 * Keeps one process-wide table from BSD name to path, and beside it a set of whole-disk numbers
 * that only grows. Register fills both, while Unregister takes back the name alone, so a number no
 * longer held still counts as given. Resolve looks up a path by name and BsdNameOf searches the
 * other way. One lock guards both containers.
 */
#include "platform/disk/DeviceNames.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Reads come from every engine and loader thread at once.
QMutex& RegistryLock()
{
    // Not recursive: code that holds it must not call another function here that takes it.
    static QMutex lock;
    return lock;
}

QHash<QString, QString>& PathByName()
{
    static QHash<QString, QString> names;
    return names;
}

QSet<int>& NumbersGiven()
{
    static QSet<int> numbers;
    return numbers;
}

// The whole-disk number of "diskN" or "diskNsM"; -1 for any other text.
int NumberOf(const QString& bsdName)
{
    static const QRegularExpression pattern(QStringLiteral("^disk(\\d+)(s\\d+)?$"));
    const QRegularExpressionMatch match = pattern.match(bsdName);
    // "disk2" and "disk2s1" both give 2.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString BsdNameOfDevicePath(const QString& devicePath)
{
    // "/dev/rdisk2s1" and "/dev/disk2s1" both give "disk2s1". Only the start of the name is
    // tested, so the rest may be anything; Resolve returns the path unchanged when no such name is
    // registered.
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

bool Register(const QString& bsdName, const QString& path)
{
    QMutexLocker locker(&RegistryLock());
    auto& names = PathByName();
    const auto held = names.constFind(bsdName);
    // Registering a name again with its own path succeeds.
    if (held != names.cend() && held.value() != path)
        return false;
    names.insert(bsdName, path);
    NumbersGiven().insert(NumberOf(bsdName));
    return true;
}

void Unregister(const QString& bsdName)
{
    QMutexLocker locker(&RegistryLock());
    PathByName().remove(bsdName);
}

bool NumberHeld(int number)
{
    QMutexLocker locker(&RegistryLock());
    const auto& names = PathByName();
    return std::any_of(names.keyBegin(), names.keyEnd(),
                       [number](const QString& name) { return NumberOf(name) == number; });
}

bool NumberEverGiven(int number)
{
    QMutexLocker locker(&RegistryLock());
    return NumbersGiven().contains(number);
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
    // Register does not stop two names from sharing a path; which of them is found then depends on
    // the hash order.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == path)
            return it.key();
    }
    return QString();
}

} // namespace DeviceNames
