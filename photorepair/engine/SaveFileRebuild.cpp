// Header rebuilding: a new JPEG from a recorded segment list, with the tables
// that are recognised replaced by stored ones and stray bytes cleared.

#include "photorepair/engine/SaveFile.h"

#include "photorepair/engine/Hoffmann.h"
#include "photorepair/engine/JpegMarkers.h"
#include "photorepair/engine/JpegRead.h"
#include "photorepair/engine/OwnTables.h"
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

// Tells the store's search the tables of the DQT segment about to be
// rebuilt (from `first` of the photo's tables) as their encoder wrote them,
// by the slots it compares: where stored tables agree with a slot equally
// far, the encoder's own is the one to take.
void PreferEncoderTables(ZuderazTalwickApp& app, const std::vector<OwnTable>& tables, std::size_t first,
                         int length)
{
    app.m_DqtOwnKnown = 0;
    const int count = (length - 2) / 65;
    for (int k = 0; k < count; ++k) {
        const int slot = length == 67 ? app.m_DqtTableCount : k;
        if (slot < 0 || slot > 2)
            continue;
        const std::vector<uint8_t> table = OwnTables::EncoderTable(tables, first + std::size_t(k));
        if (table.empty())
            continue;
        std::memcpy(app.m_DqtOwnTables[slot], table.data(), 64);
        app.m_DqtOwnKnown = static_cast<unsigned char>(app.m_DqtOwnKnown | (1 << slot));
    }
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
            std::size_t first = 0;
            while (first < ownTables.size() && ownTables[first].segment != at)
                ++first;
            PreferEncoderTables(m_app, ownTables, first, int(length));
            Quantization().Quantization_table(m_app);
            m_app.m_DqtOwnKnown = 0;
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
                bool kept = false;
                for (long long k = 0; k < (length - 2) / 65; ++k) {
                    unsigned char* values = own + 5 + 65 * k;
                    const unsigned char* theirs = stored + 5 + 65 * k;
                    if (OwnTables::TakesStoredTable(ownTables, first + std::size_t(k), values, theirs))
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
