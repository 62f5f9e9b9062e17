#pragma once

#include "recovery/filesystems/common/FoundFolderTree.h"

#include <cstdint>

// Result-tree rules of an engine whose own folders have file-system code
// `code` under root `rootId` (exFAT 1 and 3, HFS+ 2 and 5), HFS+ folders
// recovered from catalog nodes keeping code 5: NTFS folders
// (kind 2) go under "NTFS Folders", FAT folders (kind 1) under "FAT Folders",
// every other lost folder under "Lost Folders".
FolderTreeRules GroupedFolderTreeRules(unsigned long rootId, uint8_t code);

// The folder records of the three groups, under the root.
namespace FolderGroups {
constexpr unsigned long kLostFoldersId = 0x7FFFFFFF;
constexpr unsigned long kNtfsFoldersId = 0xFFFFFE;
constexpr unsigned long kFatFoldersId = 0xFFFFFC;
}  // namespace FolderGroups
