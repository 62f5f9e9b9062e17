#pragma once

#include <QChar>
#include <QString>

#include <functional>

class SignatureCarver;
struct tagNTDIR;

// The one way by which the FAT, exFAT and HFS+ engines hand a found file to
// the program-wide found-entry list: the by-type filter, the root entry, size
// sanity, the list copy with its name and file type, the thumbnail signature
// check and the counters. Each engine describes what differs for it.
struct HandOverRules
{
    unsigned long rootId = 1;          // FAT and exFAT 1, HFS+ 2
    unsigned int rootCode = 1;         // FAT 1, exFAT 3, HFS+ 5
    bool parentZeroIsRoot = true;      // FAT and exFAT file entries of parent 0 under the root
    bool writeSpecificMatch = true;    // the entry remembers that it passed the by-type filter
    unsigned int sectorMultiplier = 1; // sector size / 512 of the volume
    long long volumeSectors = 0;       // a larger file size is recorded as 0
    bool ntfsClusterSizeKnown = false; // NTFS records may be offered to the running preview
    bool checkFolders = false;         // folders named like photos are probed too (HFS+)

    // Thumbnail check of photo and camera-RAW files: the first data sector of
    // the entry (0 = no check), and the signature check of that sector, which
    // writes the embedded preview's place into the entry's 16-byte block.
    std::function<long long(const tagNTDIR& entry)> firstDataSector;
    std::function<bool(long long sector, unsigned char* buffer)> readSector;
    std::function<void(unsigned char* sector, tagNTDIR* entry, long long sectorNumber)> signatureCheck;
};

// The signature check through an engine's carver; nothing is checked while
// the carver has no carving object.
std::function<void(unsigned char* sector, tagNTDIR* entry, long long sectorNumber)>
CarverSignatureCheck(SignatureCarver& carver);

struct HandOverResult
{
    tagNTDIR* record = nullptr;        // the list copy; null when the filter dropped the entry
    bool previewDue = false;           // offer this picture to the running preview now
    QString name;                      // the entry's name text (its decimal id when it has none)
};

// The by-type search is in force: "everything" is off and a kind of file is on.
bool SpecificSearchInForce();
// True when the text after the name's last "." is a wanted extension; leaves
// the wanted-list cursor on the match (0 when none).
bool VerifyForSpecificSearch(const QChar* name);
// True when a photo name may be offered to the running preview now: the
// setting is on, the name is a picture and no picture was offered in this
// second of the scan clock.
bool RunningPreviewDue(const QString& name);

// Hands `entry` (Next 0; DataBlock 0 unless EntryKind is 8) over with `name`
// (zero-terminated UTF-16; null counts as empty). The caller keeps its record.
HandOverResult HandOverFoundEntry(const HandOverRules& rules, tagNTDIR* entry, const QChar* name);
