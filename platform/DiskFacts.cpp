/*
 * Keeps a cached list of the machine's disks and partitions, or of the image files of a folder set
 * in their place. A rescan reads the facts, numbers them as BSD names, registers those names for
 * reading and stores the result in one mutex-guarded state. Lookups work on the cached list, and
 * scan first when there is none. A presence token, a cheap text of what is attached, tells whether
 * the cached list still holds.
 */
#include "platform/DiskFacts.h"

#include "platform/DeviceNames.h"
#include "platform/DiskFactSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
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
};

State& TheState()
{
    static State state;
    return state;
}

// Whole disks are numbered in the order given; each partition takes the
// number of its slot in the disk's table.
void NameAll(QList<DiskFact>& facts)
{
    // Each partition must follow its own whole disk in the list. A disk with slots 1 and 5
    // followed by a second disk becomes disk0, disk0s1, disk0s5 and disk1.
    int disk = -1;
    QString wholeName;
    for (DiskFact& fact : facts) {
        if (fact.whole) {
            ++disk;
            wholeName = QStringLiteral("disk%1").arg(disk);
            fact.bsdName = wholeName;
        } else {
            fact.bsdName = wholeName + QStringLiteral("s%1").arg(fact.partitionNumber);
        }
    }
}

QString NameOf(const QString& what)
{
    // The longer prefix goes first: with "/dev/" first, "/dev/rdisk2" would give "rdisk2", which
    // matches no fact.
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
    // Taken before the disks are read: a change during the read leaves an outdated token, so the
    // next CurrentWhileUnchanged scans again. It must also precede the lock, since PresenceToken
    // locks the same non-recursive mutex.
    const QString token = PresenceToken();
    QString folder;
    {
        QMutexLocker lock(&state.mutex);
        folder = state.imageFolder;
    }
    QList<DiskFact> facts = folder.isEmpty() ? ReadSystemDisks() : ReadImageFolder(folder);
    NameAll(facts);

    QMutexLocker lock(&state.mutex);
    // Names of the last scan go first, or a removed disk's name would still resolve to its old
    // node.
    for (const QString& name : qAsConst(state.registeredNames))
        DeviceNames::Unregister(name);
    state.registeredNames.clear();
    for (const DiskFact& fact : qAsConst(facts)) {
        // Partitions of an image file have no file of their own: they are
        // read through the whole disk at their start sector.
        if (!fact.whole && !folder.isEmpty())
            continue;
        DeviceNames::Register(fact.bsdName, fact.node);
        state.registeredNames << fact.bsdName;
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
    // The lock has ended with the block above; Rescan takes it again and would deadlock otherwise.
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
        // A path outside /dev is taken as a mount point; anything else is compared as a BSD name.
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
    // The "s" keeps disk1 from also matching disk10s1.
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

void SetImageFolder(const QString& folder)
{
    State& state = TheState();
    QMutexLocker lock(&state.mutex);
    state.imageFolder = folder;
    // The cached facts describe the earlier source, so the next Current must rescan.
    state.scanned = false;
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
    QStringList parts;
    if (folder.isEmpty()) {
        const QDir block(QStringLiteral("/sys/block"));
        for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            // A medium put in or a new partition table changes the size or
            // the partitions, not the device.
            QFile size(block.filePath(name + QStringLiteral("/size")));
            // A disk sda with size 1000 and folders sda1 and sda2 adds "sda:1000:2".
            const int partitions = QDir(block.filePath(name)).entryList({name + QLatin1Char('*')}, QDir::Dirs).size();
            parts << name + QLatin1Char(':')
                         + QString::fromLatin1(size.open(QIODevice::ReadOnly) ? size.readAll().trimmed() : QByteArray())
                         + QLatin1Char(':') + QString::number(partitions);
        }
    } else {
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
            parts << info.fileName();
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace DiskFacts
