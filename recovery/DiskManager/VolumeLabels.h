#pragma once

#include <QString>

// The labels volumes carry in their own structures, read from bytes already
// in memory. Each gives an empty text when the volume carries none.

// A FAT boot sector's label (byte 43, or 71 on FAT32), padding blanks cut;
// "NO NAME", the formatters' word for no label, counts as none.
QString FatBootSectorLabel(const unsigned char* boot);

// The volume-name attribute (0x60) of the $Volume file record held in the
// `size` bytes of `record`.
QString NtfsVolumeNameIn(const unsigned char* record, int size);

// Bytes of one NTFS file record, from the boot sector (byte 64: clusters per
// record, or, negative, the record size as a power of two).
unsigned int NtfsRecordBytes(const unsigned char* boot, unsigned int sectorBytes);

// The label entry (type 0x83) among the exFAT root folder's entries in the
// `size` bytes of `root`.
QString ExFatLabelIn(const unsigned char* root, int size);
