#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

// The catalogue of known file-name extensions. A found file is classified by
// the text after the last dot of its name into a category id and an extension
// id; the extension ids are stored with found entries and in scan-information
// files, so the numbering below is a data format.
namespace ExtensionCatalogue {

// Extension number n has the base id kBaseId + n.
constexpr unsigned long long kBaseId = 2147481000ULL;
constexpr int kNoExtensionNumber = 94;
constexpr int kMainNumbers = 247;        // numbers 0 to 246

// Fixed ids live in two runs; names are looked up by direct index.
constexpr unsigned long long kFirstRunStart = 2147481000ULL;
constexpr unsigned long long kFirstRunLength = 2100;
constexpr unsigned long long kSecondRunStart = 2147484000ULL;
constexpr unsigned long long kSecondRunLength = 440;

// Dynamic ids of extensions outside the catalogue: six slots counting down.
constexpr unsigned long long kDynamicFloor = 2000000000ULL;
constexpr unsigned long long kDynamicTop[6] = {2100000000ULL, 2200000000ULL, 2300000000ULL,
                                               2400000000ULL, 2500000000ULL, 2600000000ULL};

// One text of the catalogue.
struct Entry
{
    QString text;           // upper case, no dot
    int number;             // extension number
    uint32_t category;      // CatalogueCategory value
};

// Every text in catalogue order (texts sharing a number are adjacent).
const QList<Entry>& Entries();

// The extension number of an upper-case text, -1 when it is not catalogued.
int NumberOf(const QString& upperText);

// Category id of a file name; never 0.
unsigned long long CategoryOf(const QString& name);

// 0x800F3B09 for a picture the running preview may show, else 0.
unsigned long long GraphicsCategoryOf(const QString& name);

// Slot of m_hashOtherExt and of the dynamic-id counters for an entry code.
int DynamicSlotFor(unsigned int entryCode, bool baseIdsOnly);

// The fixed extension id of a catalogued number for an entry code; with
// baseIdsOnly (quick scans and optical discs) the base id.
unsigned long long FixedIdFor(int number, unsigned int entryCode, bool baseIdsOnly);

// Extension id of a file name. Texts outside the catalogue take a dynamic id
// from their slot, handed out downward and remembered in the slot's table.
unsigned long long ExtensionIdOf(const QString& name, unsigned int entryCode, bool baseIdsOnly,
                                 QHash<QString, unsigned long> (&slotTables)[6],
                                 unsigned long long (&nextId)[6]);

// A fixed id's name and the entry code of its block (0 when the id has none).
struct FixedName
{
    QString name;           // empty when the id has no name
    unsigned int code = 0;
    bool noExtension = false;
};
FixedName FixedNameOf(unsigned int id);

// Label of an extension id; a split view (deep scan, not optical) adds the
// file system the id stands for.
QString NameOf(unsigned int id, bool splitView, const QHash<QString, unsigned long> (&slotTables)[6],
               unsigned long long floor, const unsigned long long (&top)[6]);

// Entry code of the files an extension id stands for, 0 when it tells none.
int FileSystemOf(unsigned int id, bool splitView, bool cdMode, unsigned long long floor,
                 const unsigned long long (&top)[6]);

}  // namespace ExtensionCatalogue
