#pragma once

#include "recovery/filesystems/hfs/MacFileSys.h"

class ScanInfoReader;
class ScanInfoWriter;
struct tagScanInfoHeader;

// The HFS+ catalog that a FAT, exFAT or NTFS deep scan met and the HFS+ engine
// recovered, kept in that engine's scan-information file so that a reloaded
// scan reads the recovered files as the scan did.

// The recovery's header fields (sectors per block at 211, catalog node size
// at 267, fragment and extents-leaf counts at 281 and 285, and where the
// former volume lies from `scannedStart`, the scanned volume's absolute
// start), when the HFS+ engine stands for such a catalog;
// `defaultSectorsPerBlock` otherwise.
void PutForeignCatalogFields(tagScanInfoHeader& header, quint16 defaultSectorsPerBlock, quint64 scannedStart);
// The fragment and extents-leaf records the fields count, right after the
// head.
void WriteForeignCatalog(ScanInfoWriter& writer);

// The catalog fragments and extents leaves of `engine` as 29- and 32-byte
// records, and back: the HFS+ engine's own deep scan keeps them too. Leaves
// of another size than the deep scans take (4 or 8 KiB in sectors of
// `sectorBytes`) are not read back.
void WriteCatalogRecords(ScanInfoWriter& writer, const MacFileSys& engine);
bool ReadCatalogRecords(ScanInfoReader& reader, unsigned int sectorBytes, std::vector<HfsCatalogFragment>& fragments,
                        std::vector<HfsExtentsLeaf>& leaves);
// Gives the HFS+ engine (made when there is none) the stored catalog on
// `volume`, the volume of the reloaded scan, or on the former volume's place
// in it where the file keeps one. True when the file holds none.
bool RestoreForeignCatalog(ScanInfoReader& reader, const MacFileSys::ForeignVolume& volume);
