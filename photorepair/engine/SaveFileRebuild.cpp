// Header rebuilding: a new JPEG from a recorded segment list, with the tables
// that are recognised replaced by stored ones and stray bytes cleared.

#include "photorepair/engine/SaveFile.h"

#include "photorepair/engine/Hoffmann.h"
#include "photorepair/engine/JpegMarkers.h"
#include "photorepair/engine/JpegRead.h"
#include "photorepair/engine/QuantStore.h"
#include "photorepair/engine/Quantization.h"
#include "photorepair/engine/jpg_repair.h"
#include "photorepair/engine/tagMainList.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QFile>

#include <cstring>
#include <utility>
#include <vector>

using namespace JpegMarker;

namespace {

constexpr long long kDhtWorkSize = 1024;

// Copies `size` bytes from the source's current position to the output's.
void Copy(FILE* source, long long size, FILE* out)
{
    unsigned char buffer[1024];
    long long piece = size % 1024;
    if (piece == 0)
        piece = 1024;
    while (size > 0) {
        std::memset(buffer, 0, sizeof buffer);
        const size_t got = std::fread(buffer, 1, static_cast<size_t>(piece), source);
        (void)got;
        std::fwrite(buffer, 1, static_cast<size_t>(piece), out);
        size -= piece;
        piece = 1024;
    }
}

// The class/identifier byte of the 2nd, 3rd and 4th table of one DHT
// segment, each 17 bytes plus the previous table's symbol count further on.
// Offsets that would run past the segment stay 0.
void LocateTables(ZuderazTalwickApp& app, const unsigned char* dht, long long size)
{
    int offsets[3] = {0, 0, 0};
    unsigned char* headers[3] = {app.m_DhtCounts1, app.m_DhtCounts2, app.m_DhtCounts3};
    long long at = 4;
    for (int k = 0; k < 3; ++k) {
        if (at + 17 > size)
            break;
        long long symbols = 0;
        for (int i = 1; i <= 16; ++i)
            symbols += dht[at + i];
        at += 17 + symbols;
        if (at + 17 > size)
            break;
        offsets[k] = static_cast<int>(at);
    }
    for (int k = 0; k < 3; ++k) {
        if (offsets[k])
            std::memcpy(headers[k], dht + offsets[k], 17);
        else
            std::memset(headers[k], 0, 17);
    }
    app.m_DhtTableOffsets[0] = offsets[0];
    app.m_DhtTableOffsets[1] = offsets[1];
    app.m_DhtTableEnd = offsets[2];
}

// A DQT segment of three 8-bit tables, the longest that is rebuilt.
constexpr int kDqtSegmentMost = 199;

// A photo's own quantisation table: the DQT segment it came in, its
// identifier and its 64 values in zig-zag order (8 or 16 bits each).
struct OwnTable
{
    long long segment;
    int identifier;
    bool wide;
    int values[64];
};

// The tables of the DQT segments from `r` up to the image's scan, read from
// the photo itself. A segment cut short gives the tables that fit in it.
template <typename Rec>
std::vector<OwnTable> TablesUpToScan(FILE* source, const Rec* r)
{
    std::vector<OwnTable> tables;
    for (; r && MarkerWord(r) != SOS; r = r->pNext) {
        if (MarkerWord(r) != DQT || r->wLength < 2)
            continue;
        const long long at = r->llPosition - 2;
        std::vector<unsigned char> bytes(std::size_t(r->wLength) + 2);
        JpegRead::At(source, at, bytes.data(), unsigned(bytes.size()));
        std::size_t p = 4;
        while (p < bytes.size()) {
            OwnTable t{at, bytes[p] & 0x0F, (bytes[p] >> 4) != 0, {}};
            const std::size_t width = t.wide ? 2 : 1;
            if (p + 1 + 64 * width > bytes.size())
                break;
            for (std::size_t i = 0; i < 64; ++i) {
                const unsigned char* v = bytes.data() + p + 1 + i * width;
                t.values[i] = t.wide ? int(JpegRead::Word(v)) : int(*v);
            }
            tables.push_back(t);
            p += 1 + 64 * width;
        }
    }
    return tables;
}

// The scaled standard table of a quality as an encoder writes it: clamped to
// a byte for an 8-bit table, to the format's most for a 16-bit one.
std::vector<int> StandardTable(bool chroma, int quality, bool wide)
{
    if (wide)
        return QuantStore::ScaledValues(chroma, quality);
    const std::vector<uint8_t> baseline = QuantStore::ScaledTable(chroma, quality);
    return std::vector<int>(baseline.begin(), baseline.end());
}

int Agreement(const int* values, const std::vector<int>& table)
{
    int n = 0;
    for (int i = 0; i < 64; ++i)
        n += values[i] == table[std::size_t(i)] ? 1 : 0;
    return n;
}

// Whether 8-bit values are, value for value, the standard luminance or
// chrominance table of some quality: a sound table as encoders write it,
// never a damaged one, whether the store holds that quality or not.
bool IsStandardTable(const unsigned char* values)
{
    int own[64];
    for (int i = 0; i < 64; ++i)
        own[i] = values[i];
    for (int quality = 1; quality <= 100; ++quality) {
        for (bool chroma : {false, true}) {
            if (Agreement(own, StandardTable(chroma, quality, false)) == 64)
                return true;
        }
    }
    return false;
}

// Whether a photo's own quantisation table (64 values, in zig-zag order)
// looks like a damaged copy of the stored table it was matched with: a value
// of 0 quantises nothing and no sound table holds one; a table that runs with
// the stored one over its first values and then leaves it, or agrees with it
// in most places, may be that table with damage in it. A table that agrees
// with it in a few places only is the photo's own choice of values.
bool LooksDamagedCopyOf(const unsigned char* own, const unsigned char* stored)
{
    constexpr int kLeadingAgreement = 8;
    constexpr int kMostlyAgreeing = 48;
    int leading = 0;
    while (leading < 64 && own[leading] == stored[leading])
        ++leading;
    int agreeing = 0;
    for (int i = 0; i < 64; ++i) {
        if (own[i] == 0)
            return true;
        agreeing += own[i] == stored[i] ? 1 : 0;
    }
    return leading >= kLeadingAgreement || agreeing >= kMostlyAgreeing;
}

int LeadingAgreement(const int* values, const std::vector<int>& table)
{
    int n = 0;
    while (n < 64 && values[n] == table[std::size_t(n)])
        ++n;
    return n;
}

// Whether the stored table is exactly the table the damaged one at `index`
// was. The photo's tables are taken together, each against its own kind
// (luminance for identifier 0): the qualities whose tables run longest with
// the photo's from their first values, and of those the ones that agree with
// them in most places, must all give that very table. Damage leaves a
// table's first values and the other tables as the encoder wrote them;
// neighbouring qualities share many values, so a stored neighbour of the
// photo's quality is not its table and is never taken.
bool StoredIsItsOwnTable(const std::vector<OwnTable>& tables, std::size_t index, const unsigned char* stored)
{
    if (index >= tables.size())
        return false;
    std::pair<int, int> best{-1, -1};
    std::vector<int> bestQualities;
    for (int quality = 1; quality <= 100; ++quality) {
        std::pair<int, int> score{0, 0};
        for (const OwnTable& t : tables) {
            const std::vector<int> table = StandardTable(t.identifier != 0, quality, t.wide);
            score.first += LeadingAgreement(t.values, table);
            score.second += Agreement(t.values, table);
        }
        if (score > best) {
            best = score;
            bestQualities.clear();
        }
        if (score == best)
            bestQualities.push_back(quality);
    }
    const bool chroma = tables[index].identifier != 0;
    for (int quality : bestQualities) {
        const std::vector<uint8_t> table = QuantStore::ScaledTable(chroma, quality);
        if (std::memcmp(table.data(), stored, 64) != 0)
            return false;
    }
    return !bestQualities.empty();
}

// Whether the photo's own table at `index` gives way to the stored one: only
// a damaged table does, and only to the stored table that is exactly its
// own. An intact table stays, whatever the store holds or lacks.
bool TakesStoredTable(const std::vector<OwnTable>& tables, std::size_t index, const unsigned char* own,
                      const unsigned char* stored)
{
    if (std::memcmp(own, stored, 64) == 0)
        return false;
    const bool zero = std::memchr(own, 0, 64) != nullptr;
    if (!zero && (IsStandardTable(own) || !LooksDamagedCopyOf(own, stored)))
        return false;
    return StoredIsItsOwnTable(tables, index, stored);
}

template <typename Rec>
const Rec* SkipFirstImage(const Rec* r)
{
    while (r && MarkerWord(r) != SOS)
        r = r->pNext;
    while (r && MarkerWord(r) != EOI)
        r = r->pNext;
    return r ? r->pNext : nullptr;
}

} // namespace

template <typename Rec>
void SaveFile::Rebuild(FILE* out, Rec* start)
{
    const QString sourcePath = m_app.bReopenTempJpeg ? m_app.m_TempJpegPath : m_app.m_CurrentFilePath;
    FILE* source = std::fopen(QFile::encodeName(sourcePath).constData(), "rb");
    if (!source)
        return;
    static const unsigned char soi[2] = {0xFF, 0xD8};
    std::fwrite(soi, 1, 2, out);
    fseeko(out, 2, SEEK_SET);

    bool firstSos = true;
    // The photo's own tables of the image being written, read afresh after
    // each scan.
    std::vector<OwnTable> ownTables;
    bool tablesRead = false;
    for (const Rec* r = start; r; r = r->pNext) {
        const unsigned w = MarkerWord(r);
        const long long length = r->wLength;
        long long size = length + 2;
        if (w == SOS) {
            // Up to the end marker, or for a cut photo up to the source's
            // last byte: every byte of scan data that survived is kept, and
            // the end marker goes after it, not over it.
            const Rec* next = r->pNext;
            size = (next && MarkerWord(next) == EOI) ? next->llPosition - r->llPosition
                                                     : m_app.m_CurrentFileSize - (r->llPosition - 2);
        }
        if (w == DQT && (length == 67 || length == 132 || length == 197))
            m_app.m_DqtLength = static_cast<int>(length);
        if (w != DQT && w != SOF0 && w != SOF1 && w != SOF2 && w != DHT && w != SOS && w != DRI)
            continue;
        if (size <= 0)
            continue;
        const long long at = r->llPosition - 2;
        if (w == SOS) {
            tablesRead = false;
        } else if (w == DQT && !tablesRead) {
            ownTables = TablesUpToScan(source, r);
            tablesRead = true;
        }
        fseeko(source, static_cast<off_t>(at), SEEK_SET);

        if (w == DQT && (length == 67 || length == 132 || length == 197)) {
            Quantization().Quantization_table(m_app);
            if (length == 67)
                ++m_app.m_DqtTableCount;
            if (m_app.bStandardQuantTables) {
                Copy(source, size, out);
            } else {
                // Only a table that is damaged takes the stored one: the
                // photo's own intact tables stay, whatever the store holds.
                const unsigned char* stored = length == 67 ? m_app.m_DqtSegment1
                                              : length == 132 ? m_app.m_DqtSegment2
                                                              : m_app.m_DqtSegment3;
                unsigned char own[kDqtSegmentMost] = {};
                JpegRead::At(source, at, own, static_cast<unsigned>(size));
                std::size_t first = 0;
                while (first < ownTables.size() && ownTables[first].segment != at)
                    ++first;
                bool kept = false;
                for (long long k = 0; k < (length - 2) / 65; ++k) {
                    unsigned char* values = own + 5 + 65 * k;
                    const unsigned char* theirs = stored + 5 + 65 * k;
                    if (TakesStoredTable(ownTables, first + std::size_t(k), values, theirs))
                        std::memcpy(values, theirs, 64);
                    else
                        kept = true;
                }
                // A one-table segment keeps its own precision and identifier,
                // so every component keeps the table it names; a whole stored
                // set goes in as it is stored.
                if (length == 67 || kept)
                    std::fwrite(own, 1, static_cast<size_t>(size), out);
                else
                    std::fwrite(stored, 1, static_cast<size_t>(size), out);
                m_app.bStandardQuantTables = 1;
            }
        } else if (w == DHT) {
            if (size > kDhtWorkSize) {
                // Longer than any stored set: kept as it stands.
                Copy(source, size, out);
                continue;
            }
            unsigned char work[kDhtWorkSize] = {};
            JpegRead::At(source, at, work, static_cast<unsigned>(size));
            if (m_app.m_DhtCount == 1)
                LocateTables(m_app, work, size);
            Hoffmann().Hoffmann_table(m_app, work, static_cast<int>(length));
            if (m_app.m_DhtSegmentLength == size)
                std::fwrite(m_app.m_DhtSegment, 1, static_cast<size_t>(size), out);
            else
                std::fwrite(work, 1, static_cast<size_t>(size), out);
        } else if (w == SOS) {
            if (firstSos) {
                fseeko(out, 0, SEEK_END);
                m_app.m_SaveOffset = ftello(out);
                firstSos = false;
            }
            Copy(source, size, out);
        } else {
            Copy(source, size, out);
        }
    }

    fseeko(out, 0, SEEK_END);
    static const unsigned char eoi[2] = {0xFF, 0xD9};
    std::fwrite(eoi, 1, 2, out);
    const long long written = ftello(out);
    // Clear the stray bytes of this image's scan; none may reach the EOI.
    if (!firstSos) {
        static const unsigned char zero = 0;
        for (const tagStrayByte* s = m_app.m_NodeListHead; s; s = s->pNext) {
            const long long target = m_app.m_SaveOffset + s->llDistance;
            if (s->llDistance <= 0 || target >= written - 2)
                continue;
            fseeko(out, static_cast<off_t>(target), SEEK_SET);
            std::fwrite(&zero, 1, 1, out);
        }
    }
    std::fclose(source);
}

void SaveFile::SaveStart_newFormat(FILE* out, unsigned int mode)
{
    tagMainList* start = m_app.m_MainListHead;
    if (mode == 1 && m_bThumbStartKnown) {
        // The writer walked the thumbnail after the main image's records: its
        // records begin right there, whatever the main image holds.
        Rebuild(out, m_pMainImageEnd ? m_pMainImageEnd->pNext : start);
        return;
    }
    if (mode == 1 && !m_app.bMarkerMatch && start)
        start = const_cast<tagMainList*>(SkipFirstImage<tagMainList>(start->pNext));
    if (mode == 1 && !m_app.bMarkerMatch && !start) {
        // No second image: the output holds only its start and end.
        static const unsigned char empty[4] = {0xFF, 0xD8, 0xFF, 0xD9};
        std::fwrite(empty, 1, 4, out);
        return;
    }
    Rebuild(out, start);
}

void SaveFile::SaveStart_newFormatRaw(FILE* out)
{
    Rebuild(out, m_app.m_RawListHead);
}
