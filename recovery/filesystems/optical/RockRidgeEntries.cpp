#include "recovery/filesystems/optical/RockRidgeEntries.h"

#include "recovery/filesystems/optical/IsoBytes.h"

#include <cstring>
#include <utility>

namespace {

// A name no longer than this many bytes, a link target no longer than this
// path, and no more continuation areas than this for one record: a damaged
// chain ends there rather than running on.
constexpr int kLongestName = 255 * 4;
constexpr int kLongestLink = 4096;
constexpr int kMostContinuations = 32;
constexpr uint32_t kLargestContinuation = 8192;
constexpr int kUsualName = 256;

// A 17-byte time (digits of year, month, day, hour, minute, second and
// hundredths, then the offset from UTC) in the 7-byte form.
bool ShortTime(const unsigned char* p, unsigned char* out)
{
    int digits[14];
    for (int i = 0; i < 14; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        digits[i] = p[i] - '0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    if (year < 1900 || year > 1900 + 255)
        return false;
    out[0] = static_cast<unsigned char>(year - 1900);
    for (int i = 0; i < 5; ++i)
        out[1 + i] = static_cast<unsigned char>(digits[4 + 2 * i] * 10 + digits[5 + 2 * i]);
    out[6] = p[16];
    return true;
}

class Reader
{
public:
    explicit Reader(RockRidgeEntries& facts) : m_facts(facts) {}

    // The entries of one area; true when it ends with a continuation to read.
    bool Walk(const unsigned char* area, int length, uint32_t* sector, uint32_t* offset, uint32_t* size)
    {
        bool continued = false;
        for (int at = 0; at + 4 <= length;) {
            const unsigned char* e = area + at;
            const int entry = e[2];
            if (entry < 4 || at + entry > length)
                break;
            if (e[0] == 'S' && e[1] == 'T')
                return false;
            if (e[0] == 'N' && e[1] == 'M' && entry >= 5)
                Name(e, entry);
            else if (e[0] == 'S' && e[1] == 'L' && entry >= 5)
                Link(e, entry);
            else if (e[0] == 'T' && e[1] == 'F' && entry >= 5)
                Times(e, entry);
            else if (e[0] == 'C' && e[1] == 'L' && entry >= 12)
                m_facts.childLink = IsoLe32(e + 4);
            else if (e[0] == 'R' && e[1] == 'E')
                m_facts.relocated = true;
            else if (e[0] == 'C' && e[1] == 'E' && entry >= 28) {
                *sector = IsoLe32(e + 4);
                *offset = IsoLe32(e + 12);
                *size = IsoLe32(e + 20);
                continued = true;
            }
            at += entry;
        }
        return continued;
    }

private:
    void Name(const unsigned char* e, int entry)
    {
        m_facts.hasName = true;
        // "." and ".." entries name no file.
        if (e[4] & 0x06)
            return;
        if (m_facts.name.size() + entry - 5 <= kLongestName)
            m_facts.name.append(reinterpret_cast<const char*>(e + 5), entry - 5);
    }

    void Link(const unsigned char* e, int entry)
    {
        m_facts.isLink = true;
        QByteArray& path = m_facts.linkTarget;
        for (int at = 5; at + 2 <= entry;) {
            const unsigned char flags = e[at];
            const int length = e[at + 1];
            if (at + 2 + length > entry)
                break;
            QByteArray part;
            if (flags & 0x02)
                part = QByteArrayLiteral(".");
            else if (flags & 0x04)
                part = QByteArrayLiteral("..");
            else if (!(flags & 0x08))
                part = QByteArray(reinterpret_cast<const char*>(e + at + 2), length);
            if (flags & 0x08) {
                // The root: the path starts over at "/".
                path = QByteArrayLiteral("/");
            } else {
                if (!m_glued && !path.isEmpty() && !path.endsWith('/'))
                    path.append('/');
                path.append(part);
            }
            // A component continued in the next one is joined without "/".
            m_glued = (flags & 0x01) != 0;
            at += 2 + length;
        }
        if (path.size() > kLongestLink)
            path.truncate(kLongestLink);
    }

    void Times(const unsigned char* e, int entry)
    {
        const unsigned char flags = e[4];
        const int stamp = (flags & 0x80) ? 17 : 7;
        // The modification time follows the creation time when that is given.
        const int at = 5 + ((flags & 0x01) ? stamp : 0);
        if (!(flags & 0x02) || at + stamp > entry)
            return;
        if (stamp == 7) {
            std::memcpy(m_facts.modified, e + at, 7);
            m_facts.hasModified = true;
        } else {
            m_facts.hasModified = ShortTime(e + at, m_facts.modified);
        }
    }

    RockRidgeEntries& m_facts;
    bool m_glued = false;
};

} // namespace

RockRidgeEntries ReadRockRidgeEntries(const unsigned char* record, int size, const ContinuationRead& read)
{
    RockRidgeEntries facts;
    ReadRockRidgeEntries(record, size, read, facts);
    return facts;
}

void ReadRockRidgeEntries(const unsigned char* record, int size, const ContinuationRead& read, RockRidgeEntries& facts)
{
    QByteArray name = std::move(facts.name);
    facts = RockRidgeEntries();
    // A byte array emptied keeps its block only once room was asked for.
    if (name.capacity() < kUsualName)
        name.reserve(kUsualName);
    name.resize(0);
    facts.name = std::move(name);
    if (size < 34)
        return;
    const int nameLength = record[32];
    const int start = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
    Reader reader(facts);
    uint32_t sector = 0, offset = 0, length = 0;
    bool more = start < size && reader.Walk(record + start, size - start, &sector, &offset, &length);
    QByteArray area;
    for (int hops = 0; more && hops < kMostContinuations && read; ++hops) {
        if (length == 0 || length > kLargestContinuation || !read(sector, offset, length, &area))
            break;
        more = reader.Walk(reinterpret_cast<const unsigned char*>(area.constData()), area.size(), &sector, &offset,
                           &length);
    }
}
