/*
 * Translates what Linux reports about a disk into the words the macOS tools print, by fixed
 * comparisons and lookup tables. A partition type means something only together with the kind of
 * table it stands in, so that kind picks the names searched. Text without a translation is passed
 * on, at most with its case or prefix changed, while an unknown MBR byte gets one fixed name.
 */
#include "platform/tools/DiskToolNames.h"

#include <QHash>

QString SchemeNameOf(const QString& tableKind)
{
    if (tableKind == QLatin1String("gpt"))
        return QStringLiteral("GUID_partition_scheme");
    if (tableKind == QLatin1String("dos"))
        return QStringLiteral("FDisk_partition_scheme");
    if (tableKind == QLatin1String("mac"))
        return QStringLiteral("Apple_partition_scheme");
    return tableKind;
}

QString PartitionTypeNameOf(const QString& tableKind, const QString& type)
{
    if (tableKind == QLatin1String("gpt")) {
        // Built once, on the first call that needs it, and only read afterwards. The keys are in
        // capitals, which is why the type is raised to capitals before the search.
        static const QHash<QString, QString> guids{
            {QStringLiteral("C12A7328-F81F-11D2-BA4B-00A0C93EC93B"), QStringLiteral("EFI")},
            {QStringLiteral("EBD0A0A2-B9E5-4433-87C0-68B6B72699C7"), QStringLiteral("Microsoft Basic Data")},
            {QStringLiteral("E3C9E316-0B5C-4DB8-817D-F92DF00215AE"), QStringLiteral("Microsoft Reserved")},
            {QStringLiteral("0FC63DAF-8483-4772-8E79-3D69D8477DE4"), QStringLiteral("Linux Filesystem")},
            {QStringLiteral("0657FD6D-A4AB-43C4-84E5-0933C84B4F4F"), QStringLiteral("Linux Swap")},
            {QStringLiteral("48465300-0000-11AA-AA11-00306543ECAC"), QStringLiteral("Apple_HFS")},
            {QStringLiteral("7C3457EF-0000-11AA-AA11-00306543ECAC"), QStringLiteral("Apple_APFS")},
            {QStringLiteral("426F6F74-0000-11AA-AA11-00306543ECAC"), QStringLiteral("Apple_Boot")},
            {QStringLiteral("53746F72-6167-11AA-AA11-00306543ECAC"), QStringLiteral("Apple_CoreStorage")},
        };
        // The second argument is the answer for a GUID not in the table: the GUID itself in
        // capitals.
        return guids.value(type.toUpper(), type.toUpper());
    }
    if (tableKind == QLatin1String("dos")) {
        // The keys are bare lowercase hexadecimal without a leading zero, so "7" is found and "07"
        // is not. Several codes share one name, as 5 and f do.
        static const QHash<QString, QString> types{
            {QStringLiteral("1"), QStringLiteral("DOS_FAT_12")},     {QStringLiteral("4"), QStringLiteral("DOS_FAT_16")},
            {QStringLiteral("6"), QStringLiteral("DOS_FAT_16")},     {QStringLiteral("e"), QStringLiteral("DOS_FAT_16")},
            {QStringLiteral("b"), QStringLiteral("DOS_FAT_32")},     {QStringLiteral("c"), QStringLiteral("DOS_FAT_32")},
            {QStringLiteral("7"), QStringLiteral("Windows_NTFS")},   {QStringLiteral("5"), QStringLiteral("DOS_Extended")},
            {QStringLiteral("f"), QStringLiteral("DOS_Extended")},   {QStringLiteral("83"), QStringLiteral("Linux")},
            {QStringLiteral("82"), QStringLiteral("Linux_Swap")},    {QStringLiteral("af"), QStringLiteral("Apple_HFS")},
            {QStringLiteral("ee"), QStringLiteral("EFI")},
        };
        // An unknown type keeps its number: "a5" misses the table and comes out as "0xA5".
        return types.value(type.toLower(), QStringLiteral("0x") + type.toUpper());
    }
    return type;
}

QString PersonalityOf(const DiskFact& fact)
{
    const QString type = fact.fsType;
    // The version tells the FAT width when it is known: "FAT16" gives "MS-DOS FAT16", and an empty
    // one is taken as FAT32.
    if (type == QLatin1String("vfat"))
        return QStringLiteral("MS-DOS ") + (fact.fsVersion.isEmpty() ? QStringLiteral("FAT32") : fact.fsVersion);
    if (type == QLatin1String("exfat"))
        return QStringLiteral("ExFAT");
    if (type == QLatin1String("ntfs"))
        return QStringLiteral("NTFS");
    if (type == QLatin1String("hfsplus"))
        return QStringLiteral("Journaled HFS+");
    if (type == QLatin1String("hfs"))
        return QStringLiteral("HFS");
    if (type == QLatin1String("apfs"))
        return QStringLiteral("APFS");
    if (type == QLatin1String("udf"))
        return QStringLiteral("UDF");
    if (type == QLatin1String("iso9660"))
        return QStringLiteral("ISO 9660");
    return type;
}

// Works on the raw byte of a boot record and has its own wording, apart from PartitionTypeNameOf:
// 0x06 is "DOS > 32MB" here and "DOS_FAT_16" there.
QString FdiskTypeName(unsigned char type)
{
    switch (type) {
    case 0x00: return QStringLiteral("unused");
    case 0x01: return QStringLiteral("DOS FAT-12");
    case 0x04: return QStringLiteral("DOS FAT-16");
    case 0x05: return QStringLiteral("Extended DOS");
    case 0x06: return QStringLiteral("DOS > 32MB");
    case 0x07: return QStringLiteral("HPFS/QNX/AUX");
    case 0x0B: return QStringLiteral("Win95 FAT-32");
    case 0x0C: return QStringLiteral("Win95 FAT32L");
    case 0x0E: return QStringLiteral("DOS FAT-16");
    case 0x0F: return QStringLiteral("Extended LBA");
    case 0x82: return QStringLiteral("Linux swap");
    case 0x83: return QStringLiteral("Linux files*");
    case 0xAF: return QStringLiteral("HFS+");
    case 0xEE: return QStringLiteral("EFI GPT");
    default: return QStringLiteral("<Unknown ID>");
    }
}
