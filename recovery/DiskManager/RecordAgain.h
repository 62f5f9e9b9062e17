#pragma once

struct tagDriveInfo;

// The record of the current drive list that stands for the same disk or
// volume as `copy`, a copy taken from an earlier list. Every build gives
// the records new ids and places, so a choice kept across one is found
// again by what names the medium: a volume by its node, name, start and
// size, a whole block-storage disk by its device path, display name and
// size. Null when the list no longer holds it.
tagDriveInfo* FindRecordAgain(const tagDriveInfo& copy);
