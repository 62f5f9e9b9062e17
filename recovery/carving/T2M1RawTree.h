#pragma once

#include "recovery/carving/RawTypeFolders.h"

#include <QChar>

class RawTreeSink;
struct tagRawHit;

// The Raw Data tree of the T2/Apple-silicon raw block scan: one "Raw Data"
// folder below the volume root, per-type folders under the seven raw
// category nodes, and every carved file added at once. Ids come from the
// engine's own counter, which counts down and is shared with the walk and
// the leaf records of the same scan.
class T2M1RawTree
{
public:
    T2M1RawTree(RawTreeSink& sink, long long& nextId) : m_sink(sink), m_nextId(nextId) {}

    static constexpr unsigned int kFileSystemCode = 7;

    // One hit of category `category` (1..7; anything else files under 7),
    // named `name` when given, else after its start sector and type.
    void AddRawFilesAndFoldersForHDD(const tagRawHit& hit, const QChar* name, unsigned char category);
    // A new scan: no "Raw Data" folder and no type folders yet.
    void Reset();

private:
    long long TakeId();

    RawTreeSink& m_sink;
    long long& m_nextId;
    bool m_bRawRootAdded = false;
    RawTypeFolders m_folders;
};
