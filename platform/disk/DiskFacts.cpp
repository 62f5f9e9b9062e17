#include "platform/disk/DiskFacts.h"

#include "platform/disk/DeviceIdentity.h"
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFactSources.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

struct State
{
    QMutex mutex;
    bool scanned = false;
    QString scannedToken; // the presence token when the facts were read
    QList<DiskFact> facts;
    QStringList registeredNames;
    QString imageFolder;
    QStringList systemDisks; // when not empty, the only block devices listed
    QHash<QString, QString> nameByDevice; // whole disks: device key to BSD name
    QHash<QString, quint64> seenByDevice; // whole disks: device key to when first seen
    quint64 nextSeen = 0;
    QSet<int> numbersGiven;               // by this backend, whole-disk numbers
};

State& TheState()
{
    static State state;
    return state;
}

// One whole disk or image file: its path and what tells it from another
// source found there later.
QString DeviceKey(const DiskFact& fact)
{
    return fact.node + QLatin1Char('|') + DeviceIdentity::Of(fact.node);
}

// A number no name of this backend ever had. The system's disks never take
// a number any name of the process had, so a name read from an old record
// can only find its own disk or none; an image folder is a machine of its
// own and numbers from 0 around the names registered beside it.
int NewDiskNumber(State& state, bool imageFolder)
{
    int number = 0;
    while (state.numbersGiven.contains(number)
           || (imageFolder ? DeviceNames::NumberHeld(number) : DeviceNames::NumberEverGiven(number)))
        ++number;
    state.numbersGiven.insert(number);
    return number;
}

// A disk keeps the name it was first given while it stays; a disk not seen
// before gets a new number. Each partition takes the number of its slot in
// the disk's table. The disks are put in the order they came, each followed
// by its partitions, so that one attached later is listed after those that
// were there: the drive page's tiles then stay where a person saw them.
void NameAll(State& state, QList<DiskFact>& facts, bool imageFolder)
{
    QHash<QString, QString> named;
    QHash<QString, quint64> seen;
    QList<QPair<quint64, QList<DiskFact>>> disks;
    QString wholeName;
    for (DiskFact& fact : facts) {
        if (fact.whole) {
            const QString key = DeviceKey(fact);
            wholeName = state.nameByDevice.value(key);
            quint64 order = state.seenByDevice.value(key);
            if (wholeName.isEmpty()) {
                wholeName = QStringLiteral("disk%1").arg(NewDiskNumber(state, imageFolder));
                order = state.nextSeen++;
            }
            named.insert(key, wholeName);
            seen.insert(key, order);
            fact.bsdName = wholeName;
            disks.append({order, {}});
        } else {
            fact.bsdName = wholeName + QStringLiteral("s%1").arg(fact.partitionNumber);
        }
        if (disks.isEmpty())
            disks.append({0, {}});
        disks.last().second << fact;
    }
    state.nameByDevice = named;
    state.seenByDevice = seen;
    std::stable_sort(disks.begin(), disks.end(),
                     [](const QPair<quint64, QList<DiskFact>>& a, const QPair<quint64, QList<DiskFact>>& b) {
                         return a.first < b.first;
                     });
    facts.clear();
    for (const auto& disk : qAsConst(disks))
        facts << disk.second;
}

QString NameOf(const QString& what)
{
    for (const char* prefix : {"/dev/r", "/dev/"}) {
        if (what.startsWith(QLatin1String(prefix)))
            return what.mid(int(strlen(prefix)));
    }
    return what;
}

} // namespace

namespace DiskFacts {

QList<DiskFact> Rescan()
{
    State& state = TheState();
    const QString token = PresenceToken();
    QString folder;
    QStringList systemDisks;
    {
        QMutexLocker lock(&state.mutex);
        folder = state.imageFolder;
        systemDisks = state.systemDisks;
    }
    QList<DiskFact> facts = folder.isEmpty() ? ReadSystemDisks(systemDisks) : ReadImageFolder(folder);

    QMutexLocker lock(&state.mutex);
    NameAll(state, facts, !folder.isEmpty());
    QHash<QString, QString> nodeByName;
    QString diskNode;
    for (const DiskFact& fact : qAsConst(facts)) {
        // Partitions without a device of their own (an image file's, or a
        // disk's the kernel did not split) are read through the whole disk
        // at their start sector: their names lead to no device.
        if (fact.whole)
            diskNode = fact.node;
        if (fact.whole || fact.node != diskNode)
            nodeByName.insert(fact.bsdName, fact.node);
    }
    // A disk that went away takes its name with it; the names that stay are
    // never missing in between for a read on another thread.
    for (const QString& name : qAsConst(state.registeredNames)) {
        if (DeviceNames::Resolve(QStringLiteral("/dev/") + name) != nodeByName.value(name))
            DeviceNames::Unregister(name);
    }
    state.registeredNames.clear();
    for (auto it = nodeByName.cbegin(); it != nodeByName.cend(); ++it) {
        if (DeviceNames::Register(it.key(), it.value()))
            state.registeredNames << it.key();
    }
    state.facts = facts;
    state.scannedToken = token;
    state.scanned = true;
    return facts;
}

QList<DiskFact> Current()
{
    {
        State& state = TheState();
        QMutexLocker lock(&state.mutex);
        if (state.scanned)
            return state.facts;
    }
    return Rescan();
}

QList<DiskFact> CurrentWhileUnchanged()
{
    const QString token = PresenceToken();
    {
        State& state = TheState();
        QMutexLocker lock(&state.mutex);
        if (state.scanned && state.scannedToken == token)
            return state.facts;
    }
    return Rescan();
}

bool Find(const QString& what, DiskFact* fact)
{
    const QList<DiskFact> facts = Current();
    const QString name = NameOf(what);
    for (const DiskFact& candidate : facts) {
        const bool match = what.startsWith(QLatin1Char('/')) && !what.startsWith(QLatin1String("/dev/"))
                               ? candidate.mountPoint == what
                               : candidate.bsdName == name;
        if (match) {
            if (fact)
                *fact = candidate;
            return true;
        }
    }
    return false;
}

QList<DiskFact> PartitionsOf(const QString& wholeBsdName)
{
    QList<DiskFact> partitions;
    const QString prefix = wholeBsdName + QLatin1Char('s');
    for (const DiskFact& fact : Current()) {
        if (!fact.whole && fact.bsdName.startsWith(prefix)
            && fact.bsdName.mid(prefix.size()).toInt() == fact.partitionNumber)
            partitions << fact;
    }
    std::sort(partitions.begin(), partitions.end(),
              [](const DiskFact& a, const DiskFact& b) { return a.partitionNumber < b.partitionNumber; });
    return partitions;
}

namespace {

// A folder, a set of block devices, or all of them after either, is another
// machine: nothing named on the one before is on it, and its disks count
// from 0.
void SwitchMachine(const QString& folder, const QStringList& systemDisks)
{
    State& state = TheState();
    QMutexLocker lock(&state.mutex);
    state.scanned = false;
    // Every block device, asked for again, is the same machine.
    if (folder.isEmpty() && systemDisks.isEmpty() && state.imageFolder.isEmpty() && state.systemDisks.isEmpty())
        return;
    for (const QString& name : qAsConst(state.registeredNames))
        DeviceNames::Unregister(name);
    state.registeredNames.clear();
    state.nameByDevice.clear();
    state.seenByDevice.clear();
    state.numbersGiven.clear();
    state.imageFolder = folder;
    state.systemDisks = systemDisks;
}

} // namespace

void SetImageFolder(const QString& folder)
{
    SwitchMachine(folder, QStringList());
}

void SetSystemDisks(const QStringList& kernelNames)
{
    SwitchMachine(QString(), kernelNames);
}

QString ImageFolder()
{
    State& state = TheState();
    QMutexLocker lock(&state.mutex);
    return state.imageFolder;
}

QString PresenceToken()
{
    const QString folder = ImageFolder();
    QStringList systemDisks;
    {
        State& state = TheState();
        QMutexLocker lock(&state.mutex);
        systemDisks = state.systemDisks;
    }
    QStringList parts;
    if (folder.isEmpty()) {
        const QDir block(QStringLiteral("/sys/block"));
        for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!systemDisks.isEmpty() && !systemDisks.contains(name))
                continue;
            // A medium put in or a new partition table changes the size or
            // the partitions, not the device.
            QFile size(block.filePath(name + QStringLiteral("/size")));
            const int partitions = QDir(block.filePath(name)).entryList({name + QLatin1Char('*')}, QDir::Dirs).size();
            // A device name used again (a loop device attached to another
            // image of the same size, one stick for another) is another
            // disk: the kernel's sequence number tells it.
            QFile sequence(block.filePath(name + QStringLiteral("/diskseq")));
            parts << name + QLatin1Char(':')
                         + QString::fromLatin1(size.open(QIODevice::ReadOnly) ? size.readAll().trimmed() : QByteArray())
                         + QLatin1Char(':') + QString::number(partitions) + QLatin1Char(':')
                         + QString::fromLatin1(sequence.open(QIODevice::ReadOnly) ? sequence.readAll().trimmed()
                                                                                 : QByteArray());
        }
    } else {
        // An image written again in place (formatted anew, a table made)
        // keeps its name: its size and time of writing tell the change, as a
        // disk's size and partitions do. Facts read while it was still being
        // written are not kept for it. Another file put in its place, even
        // of the same size and time, is another disk.
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
            parts << info.fileName() + QLatin1Char(':') + QString::number(info.size()) + QLatin1Char(':')
                         + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char(':')
                         + DeviceIdentity::Of(info.absoluteFilePath());
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace DiskFacts
