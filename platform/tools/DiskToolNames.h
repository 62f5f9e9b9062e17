#pragma once

#include "platform/disk/DiskFacts.h"

// The names the macOS disk tools give to partition schemes, partition types
// and file systems, for the facts Linux reports.

// "GUID_partition_scheme", "FDisk_partition_scheme", "Apple_partition_scheme".
QString SchemeNameOf(const QString& tableKind);
// "EFI", "Microsoft Basic Data", "DOS_FAT_32", ... or the raw type.
QString PartitionTypeNameOf(const QString& tableKind, const QString& type);
// "MS-DOS FAT32", "ExFAT", "NTFS", "Journaled HFS+", ... or Linux's own name.
QString PersonalityOf(const DiskFact& fact);
// The type name fdisk prints for an MBR type byte ("Win95 FAT-32").
QString FdiskTypeName(unsigned char type);
