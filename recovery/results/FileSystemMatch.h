#pragma once

struct tagNTDIR;

// Whether a found entry belongs to the folder of id `folderId` whose rows carry
// the file-system code `folderCode`. Ids repeat across file systems, so outside
// the volume root of the current drive the entry's own code must match. Reads
// the source kind, the edition and the current drive record of pApp.
bool FolderHoldsEntry(unsigned long long folderId, unsigned int folderCode, const tagNTDIR& entry);

// The same test without an entry: true when every entry of the folder fits
// whatever its code (an optical disc, a photo-edition whole disk, the volume
// root of the current drive, or "Lost Folders").
bool FolderTakesEveryCode(unsigned long long folderId);

// "Lost Folders" holds the placeholders of every file system whose remains a
// scan met, each with the code of the entries it stands for.
bool IsLostFoldersGroup(unsigned long long folderId);
