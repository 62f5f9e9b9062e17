#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

// What the Rock Ridge entries of one directory record say about its file:
// the name (NM), the target of a symbolic link (SL), the modification
// time (TF) and where a moved folder lies (CL, RE). The entries are read from the record's System Use area and
// from the continuation areas (CE) it chains to, where writers put what
// does not fit into the record: the rest of a long name, a long link.
struct RockRidgeEntries
{
    QByteArray name;          // 8-bit, as recorded; empty without NM
    bool hasName = false;
    QByteArray linkTarget;    // the path, components joined by "/"
    bool isLink = false;
    unsigned char modified[7] = {};   // in the form of a directory record's date
    bool hasModified = false;
    // A folder deeper than ISO 9660 allows is moved elsewhere (RE marks it
    // there) and stands at its place as a file whose CL names its extent.
    uint32_t childLink = 0;
    bool relocated = false;
};

// Reads `length` bytes of a continuation area at byte `offset` of `sector`
// into `out`; false when they cannot be read.
using ContinuationRead = std::function<bool(uint32_t sector, uint32_t offset, uint32_t length, QByteArray* out)>;

// The entries of the directory record `record` of `size` bytes.
RockRidgeEntries ReadRockRidgeEntries(const unsigned char* record, int size, const ContinuationRead& read);

// The same into `facts`, whatever they held before: a walk that reads record
// after record keeps the one name block rather than taking a new one each time.
void ReadRockRidgeEntries(const unsigned char* record, int size, const ContinuationRead& read, RockRidgeEntries& facts);
