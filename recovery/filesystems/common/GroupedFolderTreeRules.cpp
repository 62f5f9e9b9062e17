/*
 * Builds the rules as lambdas that capture the three group records and `code` by value, so the
 * returned object doesn't depend on this function's locals.
 */
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"

using namespace FolderGroups;

FolderTreeRules GroupedFolderTreeRules(unsigned long rootId, uint8_t code)
{
    const GroupFolder lost{kLostFoldersId, code, QStringLiteral("Lost Folders"), 0};
    const GroupFolder ntfs{kNtfsFoldersId, 2, QStringLiteral("NTFS Folders"), 0};
    const GroupFolder fat{kFatFoldersId, 1, QStringLiteral("FAT Folders"), 0};
    FolderTreeRules rules;
    rules.rootId = rootId;
    rules.rootCode = code;
    // Kinds 1, 2 and 5 keep their own code; with `code` 3, kind 0 becomes 3.
    rules.entryCode = [code](uint8_t kind) -> uint8_t { return kind == 2 || kind == 1 || kind == 5 ? kind : code; };
    rules.lostFolderGroup = [=](uint8_t kind) { return kind == 2 ? ntfs : kind == 1 ? fat : lost; };
    rules.lostFileGroup = rules.lostFolderGroup;
    rules.placeholderParent = [=](uint8_t kind) {
        GroupFolder home = kind == 2 ? ntfs : kind == 1 ? fat : lost;
        // The NTFS home alone gets a cluster base, equal here to kNtfsFoldersId.
        if (kind == 2)
            home.clusterBase = 0xFFFFFE;
        return home;
    };
    rules.groupIds = {kNtfsFoldersId, kFatFoldersId, kLostFoldersId};
    return rules;
}
