#pragma once

#include <QString>

class RawFileSys;
struct tagNTDIR;
struct tagAppendHdrFile;

// The fixed binding of a signature record's type id to its size detector.
//
// A call gets the detector object, the candidate record, the source path, the
// start sector, the matched record (for the size limit) and the caller's
// exact-extent flag; each entry hands on what its detector takes.
using DetectorCall = bool (*)(RawFileSys& detectors, tagNTDIR* record, const QString& path, long long sector,
                              const tagAppendHdrFile& signature, bool* exact);

// The detector of a type id; null for the ids that only grow the file sector
// by sector and for formats whose detector is not part of the suite yet,
// which then never report a hit.
DetectorCall DetectorFor(unsigned char typeId);

// Type ids that are grown sector by sector to the next known signature:
// those without a detector of their own, and those whose detector finds no
// size in a file's header.
inline bool GrowsBySectors(unsigned char typeId)
{
    return typeId >= 236;
}
