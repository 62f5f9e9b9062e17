#pragma once

#include <QString>

struct RawHitList;
struct tagNTDIR;

// What a deep-scan engine (FAT, exFAT, HFS+) gives the adder that turns its
// raw-hit list into a "Raw Data" folder with one folder per carved type.
class RawListTarget
{
public:
    virtual ~RawListTarget() = default;

    // The engine's next entry id, post-incremented.
    virtual unsigned long long NextId() = 0;
    // Appends a made-up folder to the engine's folder list and indexes.
    virtual void AddRawFolder(unsigned long long id, unsigned long long parentId, const QString& name,
                              bool rawDataRoot) = 0;
    // Records in the engine's folder index by key (part of the progress maximum).
    virtual unsigned long FolderKeyCount() const = 0;
    // The engine's own hand-over of a found file.
    virtual void AddFilesEntry(tagNTDIR* record, const QString& name) = 0;

    virtual void ProcessInfo(const QString& text) = 0;
    virtual void SetMaxProgressValue(unsigned long maximum) = 0;
    virtual void SetProgressValue(unsigned long value) = 0;
};

// How the engines differ.
struct RawListRules
{
    unsigned long long rawDataParent = 1;   // the volume's root folder: 1 FAT and exFAT, 2 HFS+
    unsigned char fileSystemCode = 1;       // 1 FAT, 3 exFAT, 5 HFS+
    bool sectorInCluster = true;            // FAT and exFAT keep the sector within the start cluster
    bool hfsPhase = false;                  // HFS+: tree check 2, phase 3 of 4, maximum = hits only
};

// Files every hit of the list under "Raw Data" in per-type folders of at
// most 2500 files, named by the hit's long name or its cluster and type.
// Stops at a stop request; what was added stays.
void AddRawFilesAndFolders(const RawHitList& hits, RawListTarget& target, const RawListRules& rules);
