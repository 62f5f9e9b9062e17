#pragma once

#include "recovery/filesystems/common/FoundFolderTree.h"

#include <cstdint>

// Result-tree rules of an engine whose own folders have file-system code
// `code` under root `rootId` (exFAT 1 and 3, HFS+ 2 and 5): NTFS folders
// (kind 2) go under "NTFS Folders", FAT folders (kind 1) under "FAT Folders",
// every other lost folder under "Lost Folders".
FolderTreeRules GroupedFolderTreeRules(unsigned long rootId, uint8_t code);
