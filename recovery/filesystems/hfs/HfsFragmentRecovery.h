#pragma once

#include "recovery/filesystems/hfs/MacFileSys.h"

class HfsFragmentCollector;

// Hands the HFS+ catalog nodes that a FAT, exFAT or NTFS deep scan met to the
// program's HFS+ engine, which rebuilds their folders and files into the
// scanning engine (see MacFileSys::RecoverForeignCatalog). Nothing happens
// when no catalog node was met.
void RecoverHfsCatalogFragments(const HfsFragmentCollector& found, const MacFileSys::ForeignVolume& volume,
                                const MacFileSys::ForeignTarget& target);
