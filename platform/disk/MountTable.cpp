/*
 * Turns the kernel's mount listing into entries and picks the one a path or device belongs to.
 * Current reads the listing and hands it to Parse, which keeps the lines ParseLine accepts.
 * Holding then searches such a list, relying on its order, since later mounts cover earlier ones.
 * No state is kept between calls.
 */
#include "platform/disk/MountTable.h"

#include <QFile>

#include <sys/sysmacros.h>

namespace {

// Mount points and sources carry a blank, a tab, a line end or a backslash
// as a backslash and three octal digits.
QString Unescaped(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Three more bytes must follow: `\134` gives 92, a backslash, and the jump past its digits
        // keeps that backslash from starting another escape.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool octal = digits.size() == 3;
            for (const char d : digits)
                octal = octal && d >= '0' && d <= '7';
            if (octal) {
                out.append(static_cast<char>(digits.toInt(nullptr, 8) & 0xFF));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

bool Prefixes(const QString& mountPoint, const QString& path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The next character must be a slash, so `/mnt/a` does not hold `/mnt/ab`; the equality test
    // first keeps the index inside `path`.
    return path == mountPoint || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace

namespace MountTable {

bool ParseLine(const QByteArray& line, MountEntry* entry)
{
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() < 10)
        return false;
    // The optional fields vary in number, so type and source are found from the dash: with one
    // optional field it is at 7, and they are at 8 and 9.
    const int separator = fields.indexOf(QByteArrayLiteral("-"), 6);
    if (separator < 0 || separator + 2 >= fields.size())
        return false;
    const QList<QByteArray> numbers = fields[2].split(':');
    bool majorRead = false;
    bool minorRead = false;
    const uint majorNumber = numbers.value(0).toUInt(&majorRead);
    const uint minorNumber = numbers.value(1).toUInt(&minorRead);
    if (numbers.size() != 2 || !majorRead || !minorRead)
        return false;
    entry->device = makedev(majorNumber, minorNumber);
    entry->root = Unescaped(fields[3]);
    entry->mountPoint = Unescaped(fields[4]);
    entry->type = Unescaped(fields[separator + 1]);
    entry->source = Unescaped(fields[separator + 2]);
    // The entry is already filled when this gives false, so its contents count only on true.
    return entry->mountPoint.startsWith(QLatin1Char('/'));
}

QList<MountEntry> Parse(const QByteArray& listing)
{
    QList<MountEntry> mounts;
    for (const QByteArray& line : listing.split('\n')) {
        MountEntry entry;
        if (ParseLine(line, &entry))
            mounts << entry;
    }
    return mounts;
}

QList<MountEntry> Current()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    // A file of the proc file system tells no size: read to its end.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Parse(file.readAll());
}

const MountEntry* Holding(const QList<MountEntry>& mounts, dev_t device, const QString& realPath)
{
    const MountEntry* ofDevice = nullptr;
    const MountEntry* any = nullptr;
    for (const MountEntry& mount : mounts) {
        if (realPath.isEmpty()) {
            if (mount.device == device)
                ofDevice = &mount;
            continue;
        }
        if (!Prefixes(mount.mountPoint, realPath))
            continue;
        // Prefixes of one path with equal length are the same mount point, so `>=` lets the later
        // mount win.
        if (!any || mount.mountPoint.size() >= any->mountPoint.size())
            any = &mount;
        if (mount.device == device && (!ofDevice || mount.mountPoint.size() >= ofDevice->mountPoint.size()))
            ofDevice = &mount;
    }
    // The result points into `mounts`, which must outlive it unchanged.
    return ofDevice ? ofDevice : any;
}

} // namespace MountTable
