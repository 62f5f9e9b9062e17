/*
 * Turns the text lines of a "diskutil info" page into a VolumeDescription and translates its kind
 * into the file-system code and name. ReadVolumeDescription passes over the page once, handing
 * size and personality lines to their own readers, while DescriptionRules switches single checks
 * on or off for the calling route. Several lines write the same flags, so the order of lines on
 * the page can decide the result. MarkRunningSystemData stands apart: it changes a finished
 * description and runs the tool once more for the name.
 */
#include "recovery/DiskManager/VolumeDescription.h"

#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/core/FsCodes.h"

namespace {

// The second ": "-separated part, double blanks removed, trimmed; empty when
// the line has no second part.
bool FieldOf(const QString& line, QString* field)
{
    // "Volume Name:     Work" splits into "Volume Name" and "    Work", and the field is "Work".
    // Only the part up to a further ": " is taken, so a value that holds this separator itself is
    // cut there.
    const QStringList parts = line.split(QStringLiteral(": "), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    *field = QString(parts.at(1)).remove(QStringLiteral("  ")).trimmed();
    return true;
}

// Takes the byte count in brackets, not the rounded figure before it. A line that is too short or
// has another unit in that place changes nothing, so a size read from an earlier line stays.
void ReadSize(const QString& line, VolumeDescription* volume)
{
    const QStringList parts = SplitBlanks(line);
    const bool spaceLine = line.contains(QLatin1String("Volume Total Space:"))
                           || line.contains(QLatin1String("Container Total Space:"));
    // Positions count blank-separated words: in "Total Size: 500.1 GB (500107862016 Bytes)" the
    // number is word 4 and its unit word 5. "Volume Total Space:" and "Container Total Space:" are
    // one word longer, which moves both on by one.
    const int numberAt = spaceLine ? 5 : 4;
    if (parts.size() < numberAt + 2)
        return;
    const QString number = QString(parts.at(numberAt)).remove(QLatin1Char('('));
    const QString unit = QString(parts.at(numberAt + 1)).remove(QLatin1Char(')'));
    if (!unit.contains(spaceLine ? QStringLiteral("Bytes") : QStringLiteral("B"), Qt::CaseInsensitive))
        return;
    if (!number.isEmpty())
        volume->size = number.toLongLong();
    // A number that does not parse gives 0 from toLongLong, so it marks the volume as a system one
    // just as a true zero does.
    if (volume->size == 0)
        volume->system = true;
}

// Looks for known names anywhere in the field, so "Case-sensitive APFS" is still Apfs. Only a
// field that matches none of them has its text stored.
void ReadPersonality(const QString& field, VolumeDescription* volume)
{
    static const struct
    {
        const char* text;
        VolumeDescription::Kind kind;
    } kinds[] = {{"HFS+", VolumeDescription::HfsPlus},
                 {"FAT32", VolumeDescription::Fat},
                 {"ExFAT", VolumeDescription::ExFat},
                 {"NTFS", VolumeDescription::Ntfs},
                 {"APFS", VolumeDescription::Apfs}};
    for (const auto& entry : kinds) {
        if (field.contains(QLatin1String(entry.text), Qt::CaseInsensitive)) {
            volume->kind = entry.kind;
            return;
        }
    }
    // The bare "FAT" has to be tried after the table: "ExFAT" contains it too and would be taken
    // for Fat. "MS-DOS FAT16" gets here and becomes Fat.
    if (field.contains(QLatin1String("FAT"), Qt::CaseInsensitive)) {
        volume->kind = VolumeDescription::Fat;
        return;
    }
    volume->kind = VolumeDescription::Other;
    volume->personality = field;
}

} // namespace

// Starts from the defaults of VolumeDescription, so a marker that does not occur on the page
// leaves its field at the default: mounted stays true, the kind HfsPlus and the size 0. An empty
// list gives just these defaults.
VolumeDescription ReadVolumeDescription(const QStringList& lines, const DescriptionRules& rules)
{
    VolumeDescription volume;
    for (const QString& line : lines) {
        auto value = [&line](const char* marker) { return CutMarker(line, QLatin1String(marker)); };
        QString field;
        if (line.contains(QLatin1String("Volume Name:"))) {
            if (value("Volume Name:").contains(QLatin1String("Not applicable (no file system)"), Qt::CaseInsensitive))
                volume.notListed = true;
            if (FieldOf(line, &field)) {
                volume.name = field;
                static const QStringList helpers{QStringLiteral("Preboot"), QStringLiteral("Recovery"),
                                                 QStringLiteral("VM"), QStringLiteral("Update")};
                // Helper volumes are matched by their whole name, in exact letter case. Reading
                // stops here, so no later line, such as an "Apple_CoreStorage" partition type, can
                // list the volume again; the fields of the lines below keep their defaults.
                if (helpers.contains(volume.name)) {
                    volume.notListed = true;
                    break;
                }
            }
        } else if (line.contains(QLatin1String("Mount Point:"))) {
            volume.mountPoint = value("Mount Point:");
            if (volume.mountPoint == QLatin1String("/"))
                volume.boot = true;
            if (volume.mountPoint.startsWith(QLatin1String("/private/var/"), Qt::CaseInsensitive))
                volume.system = true;
            if (volume.mountPoint == QLatin1String("/System/Volumes/Data"))
                volume.data = true;
            if (volume.mountPoint == QLatin1String("/System/Volumes/Update/mnt1"))
                volume.notListed = true;
        } else if (line.contains(QLatin1String("Mounted:"))) {
            const QString mounted = value("Mounted:");
            // Only the enumeration routes clear the flag; for the others it stays true even when
            // the page says "No". The check for a volume without a file system below holds for all
            // routes.
            if (rules.enumerationRules && mounted.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
                volume.mounted = false;
            if (mounted.contains(QLatin1String("Not applicable (no file system)"), Qt::CaseInsensitive))
                volume.notListed = true;
        } else if (line.contains(QLatin1String("System Image:"))) {
            if (rules.recoveryBoot && value("System Image:").compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
                volume.notListed = true;
        } else if (line.contains(QLatin1String("Read-Only Volume:"))) {
            if (value("Read-Only Volume:") == QLatin1String("Yes"))
                volume.notListed = true;
        } else if (line.contains(QLatin1String("Volume Read-Only:"))) {
            const QString readOnly = value("Volume Read-Only:");
            // The answer for an unmounted volume must match exactly, while "Yes" may stand inside
            // a longer answer.
            if (readOnly == QLatin1String("Not applicable (not mounted)")
                || readOnly.contains(QLatin1String("Yes"), Qt::CaseInsensitive))
                volume.notListed = true;
        } else if (line.contains(QLatin1String("Partition Type:"))) {
            if (!FieldOf(line, &field))
                continue;
            // The three types exclude one another in this order. The last one clears notListed
            // whatever line had set it before, but a line further down the page can still set it
            // again.
            if (field.contains(QLatin1String("Apple_Boot"), Qt::CaseInsensitive))
                volume.notListed = true;
            else if (field.contains(QLatin1String("EFI"), Qt::CaseInsensitive))
                volume.system = true;
            else if (rules.enumerationRules && field.contains(QLatin1String("Apple_CoreStorage"), Qt::CaseInsensitive))
                volume.notListed = false;
        } else if (line.contains(QLatin1String("File System Personality:"))) {
            if (rules.readPersonality && FieldOf(line, &field))
                ReadPersonality(field, &volume);
        } else if (line.contains(QLatin1String("Total Size:")) || line.contains(QLatin1String("Volume Total Space:"))
                   || line.contains(QLatin1String("Container Total Space:"))) {
            ReadSize(line, &volume);
        } else if (line.contains(QLatin1String("Ejectable: "))) {
            if (!FieldOf(line, &field))
                continue;
            if (field.contains(QLatin1String("Yes")))
                volume.removable = true;
            if (field.contains(QLatin1String("No")))
                volume.removable = false;
        } else if (line.contains(QLatin1String("Protocol: "))) {
            // USB only ever sets the flag, which the "Ejectable: " line writes as well, so the
            // later line wins: "Protocol: USB" followed by "Ejectable: No" ends as not removable,
            // the other order as removable.
            if (FieldOf(line, &field) && field.contains(QLatin1String("USB")))
                volume.removable = true;
        }
    }
    return volume;
}

// Other shares the HFS+ code, so the code alone does not tell the two apart; FileSystemNameOf
// does, by returning the personality text kept for Other.
unsigned char FileSystemCodeOf(const VolumeDescription& volume)
{
    switch (volume.kind) {
    case VolumeDescription::Fat: return static_cast<unsigned char>(DriveFsCode::Fat);
    case VolumeDescription::ExFat: return static_cast<unsigned char>(DriveFsCode::ExFat);
    case VolumeDescription::Ntfs: return static_cast<unsigned char>(DriveFsCode::Ntfs);
    case VolumeDescription::Apfs: return static_cast<unsigned char>(DriveFsCode::Apfs);
    case VolumeDescription::HfsPlus:
    case VolumeDescription::Other: break;
    }
    return static_cast<unsigned char>(DriveFsCode::HfsPlus);
}

QString FileSystemNameOf(const VolumeDescription& volume)
{
    switch (volume.kind) {
    case VolumeDescription::HfsPlus: return QStringLiteral("HFS+");
    case VolumeDescription::Fat: return QStringLiteral("FAT");
    case VolumeDescription::ExFat: return QStringLiteral("ExFAT");
    case VolumeDescription::Ntfs: return QStringLiteral("NTFS");
    case VolumeDescription::Apfs: return QStringLiteral("APFS");
    case VolumeDescription::Other: break;
    }
    return volume.personality;
}

// When the tool gives no name, the one already in the description stays; the boot flag is set
// either way.
void MarkRunningSystemData(VolumeDescription& volume)
{
    const QString name = CutMarker(DiskutilInfoFirstLine(QStringLiteral("/"), QStringLiteral("Volume Name:")),
                                   QStringLiteral("Volume Name:"));
    if (!name.isEmpty())
        volume.name = name;
    volume.boot = true;
}
