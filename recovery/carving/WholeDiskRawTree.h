#pragma once

#include "recovery/carving/RawTypeFolders.h"

#include <QChar>
#include <QString>

#include <vector>

class RawTreeSink;
struct tagExtentInfo;
struct tagNTDIR;
struct tagRawHit;

// The raw hit of a measured record: its type name (up to 15 units), start
// sector, size, dates and the extent block the carving core filled.
tagRawHit RawHitOf(const tagNTDIR& record, const tagExtentInfo& extra, const QChar* typeName, long long sector);

// The type name a hit carries (up to 15 units).
QString RawTypeNameOf(const tagRawHit& hit);
// A zero-terminated copy of a name for the tree operations.
std::vector<QChar> TreeNameBuffer(const QString& name);
// Hands one carved file to the results under `parentId`: named `name` when
// given, else after its sector and type; the found counters go up with it.
void HandOverCarvedFile(RawTreeSink& sink, const tagRawHit& hit, const QChar* name, unsigned long long id,
                        unsigned long long parentId, unsigned int fileSystem);

// The Raw Data tree of the whole-disk scan: every carved file goes at once,
// under a per-type folder below the raw category root of its kind (photos,
// audio, video), into the found-entry list and the results window.
class WholeDiskRawTree
{
public:
    explicit WholeDiskRawTree(RawTreeSink& sink) : m_sink(sink) {}

    // First raw category root; kinds 1, 2 and 3 are the roots 2149481801 to 2149481803.
    static constexpr unsigned long long kRawCategoryRoot = 2149481801ull;
    static constexpr unsigned int kFileSystemCode = 1;

    // One hit: its per-type folder (made when needed) and its file entry,
    // named `name` when given, else after its sector and type.
    void AddRawFilesAndFoldersForHDD(const tagRawHit& hit, const QChar* name, unsigned char kind);

    // Next entry id of the engine; the whole-disk scan starts it at 2.
    unsigned long long m_nNextId = 2;
    // Frees the folder records (the scan's end).
    void CleanUpTempDirs() { m_folders.Clear(); }

private:
    void ReportEntries();

    RawTreeSink& m_sink;
    RawTypeFolders m_folders;
};
