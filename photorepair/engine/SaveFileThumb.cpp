// Copying embedded images out of the photo, and the check that a segment
// list holds a usable image header.

#include "photorepair/engine/SaveFile.h"

#include "photorepair/engine/JpegMarkers.h"
#include "photorepair/engine/JpegRead.h"
#include "photorepair/engine/jpg_repair.h"
#include "photorepair/engine/tagMainList.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QFile>

using namespace JpegMarker;

namespace {

bool HoldsImage(const tagMainList* r, int slot)
{
    return slot >= 0 && slot < kImageSlots && r->alImageLen[slot] > 0 && r->alImagePos[slot] != 0;
}

// Copies `count` bytes from the source's current position to the start of
// `out`: a first chunk of count mod 1024 (or 1024), then whole chunks.
void BlockCopy(FILE* source, long long count, FILE* out)
{
    unsigned char buffer[1024];
    long long copied = 0;
    long long piece = count % 1024;
    if (piece == 0)
        piece = 1024;
    while (copied < count) {
        std::memset(buffer, 0, sizeof buffer);
        const size_t got = std::fread(buffer, 1, static_cast<size_t>(piece), source);
        (void)got;
        fseeko(out, static_cast<off_t>(copied), SEEK_SET);
        std::fwrite(buffer, 1, static_cast<size_t>(piece), out);
        copied += piece;
        piece = 1024;
    }
}

void CopyImage(FILE* source, long long pos, long long length, FILE* out)
{
    unsigned char ignored;
    if (pos >= 1)
        jpg_repair::ReadDataFromCurrentOffset(source, pos - 1, &ignored, 1);
    else
        fseeko(source, 0, SEEK_SET);
    BlockCopy(source, length, out);
}

// The image of an SOI record's own search. Its start is the record's own
// offset, which is 0 for the photo's first image, so 0 counts here.
bool HoldsOwnImage(const tagMainList* r)
{
    return r->alImageLen[0] > 0 && (r->alImagePos[0] != 0 || r->llPosition == 2);
}

} // namespace

void SaveFile::ReadForSave_thumb(FILE* out, int index)
{
    FILE* source = std::fopen(QFile::encodeName(m_app.m_CurrentFilePath).constData(), "rb");
    if (!source)
        return;
    if (index >= 0 && index < kImageSlots) {
        for (tagMainList* r = m_app.m_MainListHead; r; r = r->pNext) {
            const unsigned w = MarkerWord(r);
            int32_t* counter = nullptr;
            if (w == APP1 && HoldsImage(r, index) && m_nApp1Images > 0)
                counter = &m_nApp1Images;
            else if (w == APP2 && HoldsImage(r, index) && m_nApp2Images > 0)
                counter = &m_nApp2Images;
            else if (w == APP13 && m_nApp13Images > 0)
                counter = &m_nApp13Images;
            else if (w == SOI && HoldsImage(r, index) && m_nSoiImages > 0 && r->wSOIScanned == 1)
                counter = &m_nSoiImages;
            if (!counter)
                continue;
            --*counter;
            if (r->alImageLen[index] > 0 && r->alImagePos[index] >= 1)
                CopyImage(source, r->alImagePos[index], r->alImageLen[index], out);
            break;
        }
    }
    std::fclose(source);
}

void SaveFile::ReadForSave_thumb_Raw(FILE* out, int skip)
{
    m_app.bRawThumbScan = 0;
    FILE* source = std::fopen(QFile::encodeName(m_app.m_CurrentFilePath).constData(), "rb");
    if (!source)
        return;
    long long scanStart = 0;
    tagMainList* r = m_app.m_MainListHead;
    for (int passed = 0; r && passed < skip; ++passed)
        r = r->pNext;
    for (; r; r = r->pNext) {
        if (MarkerWord(r) != SOI || !HoldsOwnImage(r) || m_nSoiImages <= 0 || r->wSOIScanned != 1)
            continue;
        --m_nSoiImages;
        scanStart = static_cast<long long>(r->alImagePos[0]) - 1;
        CopyImage(source, r->alImagePos[0], r->alImageLen[0], out);
        break;
    }

    m_app.m_JpegFile = source;
    bool inside = false;
    jpg_repair recorder(m_app);
    m_app.bRawThumbScan = 1;
    for (long long p = scanStart < 0 ? 0 : scanStart; p < m_app.m_ScanEnd; ++p) {
        const unsigned b = JpegRead::Byte(source, p);
        unsigned w = JpegRead::Word(source, p);
        if (b == 0xFF) {
            if (w == SOI && !inside) {
                const unsigned next = JpegRead::Word(source, p + 2);
                if (IsImageStartFollower(next)) {
                    unsigned char head[71];
                    JpegRead::At(source, p, head, sizeof head);
                    inside = true;
                    unsigned char marker[2] = {0xFF, 0xD8};
                    recorder.AddListRaw(&m_app.m_RawListHead, &m_app.m_RawListTail, marker, head, p);
                    p += 2;
                }
                w = next;
            }
            if (w == EOI && inside)
                break;
        }
    }
    m_app.bRawThumbScan = 0;
    m_app.m_JpegFile = nullptr;
    std::fclose(source);
}

namespace {

// The check shared by both lists: quantisation tables, Huffman tables and a
// frame header must all come before an SOS.
template <typename Rec>
bool CheckFrom(const Rec* r, const ZuderazTalwickApp& app)
{
    bool dqt = false, dht = false, sof = false;
    for (; r; r = r->pNext) {
        const unsigned w = MarkerWord(r);
        if (IsApp(w) || w == COM)
            continue;
        if (w == SOF0 || w == SOF1 || w == SOF2 || w == DHT || w == DRI) {
            if (r->wLength == 0)
                return false;
            if (w == DHT)
                dht = true;
            else if (w != DRI)
                sof = true;
        } else if (w == DQT) {
            if (r->wLength == 0)
                return false;
            dqt = true;
            // With one table per segment, the tables recorded must be those
            // up to the one the third component names, whatever their
            // precision (a 16-bit segment of one table is 131 long).
            const unsigned selector = app.m_SegmentByte17;
            if ((r->wLength == 67 || r->wLength == 131) && selector <= 2 &&
                app.m_QuantTableCount != int(selector) + 1)
                return false;
        } else if (w == SOS && dqt && dht && sof) {
            return true;
        }
    }
    return false;
}

} // namespace

bool SaveFile::CheckMarkerSequence(unsigned int mode)
{
    const tagMainList* r = m_app.m_MainListHead;
    if (!r)
        return false;
    if (mode == 1 && !m_app.bMarkerMatch) {
        // Pass over the first image: up to its SOS, then its EOI.
        r = r->pNext;
        while (r && MarkerWord(r) != SOS)
            r = r->pNext;
        while (r && MarkerWord(r) != EOI)
            r = r->pNext;
        if (!r || !r->pNext)
            return false;
        r = r->pNext;
    }
    return CheckFrom(r, m_app);
}

bool SaveFile::CheckMarkerSequence_Raw(unsigned int)
{
    return m_app.m_RawListHead && CheckFrom(m_app.m_RawListHead, m_app);
}
