/*
 * Builds a TIFF-style file in one growing byte array. Blocks are appended in file order, and Mark
 * records the offset at which a named block starts. A field that points at a block is written as
 * four zero bytes, with a patch noting its place, so it may name a block that comes later. Finish
 * then fills in the patches from the marks and must come after the last block. Offsets count from
 * the start of the array, so they include any head bytes.
 */
#include "tests/support/TiffBuilder.h"

#include <stdexcept>

TiffBuilder::TiffBuilder(bool bigEndian, const QByteArray& head)
    : m_bigEndian(bigEndian)
    , m_bytes(head)
{
}

QByteArray TiffBuilder::U16(uint16_t v) const
{
    QByteArray b(2, '\0');
    // The high byte goes first in big-endian order: 0x0102 becomes 01 02, and 02 01 in
    // little-endian order.
    b[m_bigEndian ? 0 : 1] = static_cast<char>(v >> 8);
    b[m_bigEndian ? 1 : 0] = static_cast<char>(v);
    return b;
}

QByteArray TiffBuilder::U32(uint32_t v) const
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[m_bigEndian ? 3 - i : i] = static_cast<char>(v >> (8 * i));
    return b;
}

void TiffBuilder::TiffHeader()
{
    m_bytes += m_bigEndian ? QByteArray("MM\x00\x2A", 4) : QByteArray("II\x2A\x00", 4);
    AppendRef(QStringLiteral("ifd0"));
}

uint32_t TiffBuilder::Mark(const QString& name, int align)
{
    // Padding is measured from the start of the whole array, head included. An align of 1 or less
    // adds nothing.
    while (align > 1 && m_bytes.size() % align != 0)
        m_bytes += '\0';
    // Marking a name again replaces its offset, and references already made to it follow the new
    // one, since they are looked up only in Finish.
    if (!name.isEmpty())
        m_marks[name] = Size();
    return Size();
}

uint32_t TiffBuilder::Append(const QByteArray& bytes, const QString& name, int align)
{
    const uint32_t at = Mark(name, align);
    m_bytes += bytes;
    return at;
}

void TiffBuilder::AppendRef(const QString& name, int64_t addend)
{
    // The patch must take Size() before the four placeholder bytes are added, or it would point
    // behind the field.
    m_patches.push_back({Size(), name, addend});
    m_bytes += QByteArray(4, '\0');
}

uint32_t TiffBuilder::Directory(const QString& name, std::vector<Entry> entries, const QString& next)
{
    const uint32_t at = Mark(name, 2);
    // Long values start behind the entry count, the 12-byte entries and the 4-byte link to the
    // next directory. With two entries at offset 8 that is 8 + 2 + 24 + 4 = 38.
    uint32_t values = at + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    QByteArray tail;
    m_bytes += U16(static_cast<uint16_t>(entries.size()));
    std::vector<Patch> later;
    for (const Entry& e : entries) {
        m_bytes += U16(e.tag) + U16(e.type) + U32(e.count);
        QByteArray data = e.data;
        // References take the place of any data the entry carries, four bytes for each name.
        if (!e.refs.isEmpty())
            data = QByteArray(4 * e.refs.size(), '\0');
        if (data.size() <= 4) {
            // Size() is now the offset of the value field, as tag, type and count are already
            // written. At most one reference fits here.
            for (int i = 0; i < e.refs.size(); ++i)
                m_patches.push_back({Size() + 4u * i, e.refs[i], e.addend});
            m_bytes += data + QByteArray(4 - data.size(), '\0');
        } else {
            const uint32_t place = values + static_cast<uint32_t>(tail.size());
            for (int i = 0; i < e.refs.size(); ++i)
                later.push_back({place + 4u * i, e.refs[i], e.addend});
            m_bytes += U32(place);
            tail += data;
            // Keeps each long value on an even offset: 5 bytes placed at 38 are padded to 6, so
            // the next value starts at 44.
            if (tail.size() % 2)
                tail += '\0';
        }
    }
    if (next.isEmpty())
        m_bytes += U32(0);
    else
        AppendRef(next);
    m_bytes += tail;
    m_patches.insert(m_patches.end(), later.begin(), later.end());
    return at;
}

QByteArray TiffBuilder::Finish()
{
    for (const Patch& p : m_patches) {
        if (!m_marks.contains(p.name))
            throw std::logic_error("TiffBuilder: no block named " + p.name.toStdString());
        // The addend is signed, so a field can hold an offset counted from another base: a block
        // at 100 with an addend of -12 gives 88.
        const QByteArray v = U32(static_cast<uint32_t>(m_marks.value(p.name) + p.addend));
        m_bytes.replace(static_cast<int>(p.at), 4, v);
    }
    return m_bytes;
}

TiffBuilder::Entry TiffBuilder::Short(uint16_t tag, uint16_t value) const
{
    return {tag, 3, 1, U16(value), {}, 0};
}

TiffBuilder::Entry TiffBuilder::Shorts(uint16_t tag, const std::vector<uint16_t>& values) const
{
    QByteArray data;
    for (uint16_t v : values)
        data += U16(v);
    return {tag, 3, static_cast<uint32_t>(values.size()), data, {}, 0};
}

TiffBuilder::Entry TiffBuilder::Long(uint16_t tag, uint32_t value) const
{
    return {tag, 4, 1, U32(value), {}, 0};
}

TiffBuilder::Entry TiffBuilder::Longs(uint16_t tag, const std::vector<uint32_t>& values) const
{
    QByteArray data;
    for (uint32_t v : values)
        data += U32(v);
    return {tag, 4, static_cast<uint32_t>(values.size()), data, {}, 0};
}

TiffBuilder::Entry TiffBuilder::Rational(uint16_t tag, const std::vector<uint32_t>& numeratorDenominator) const
{
    QByteArray data;
    for (uint32_t v : numeratorDenominator)
        data += U32(v);
    // The count is in fractions, not numbers: {72, 1, 300, 1} gives 16 bytes and a count of 2.
    return {tag, 5, static_cast<uint32_t>(numeratorDenominator.size() / 2), data, {}, 0};
}

TiffBuilder::Entry TiffBuilder::Ascii(uint16_t tag, const QByteArray& text) const
{
    return {tag, 2, static_cast<uint32_t>(text.size() + 1), text + '\0', {}, 0};
}

TiffBuilder::Entry TiffBuilder::Undefined(uint16_t tag, const QByteArray& bytes) const
{
    return {tag, 7, static_cast<uint32_t>(bytes.size()), bytes, {}, 0};
}

TiffBuilder::Entry TiffBuilder::Ref(uint16_t tag, const QString& name, int64_t addend, uint16_t type) const
{
    return {tag, type, 1, QByteArray(), {name}, addend};
}

TiffBuilder::Entry TiffBuilder::Refs(uint16_t tag, const QStringList& names, uint16_t type) const
{
    return {tag, type, static_cast<uint32_t>(names.size()), QByteArray(), names, 0};
}

TiffBuilder::Entry TiffBuilder::Block(uint16_t tag, uint16_t type, uint32_t count, const QString& name,
                                      int64_t addend) const
{
    // The single reference keeps the value at four bytes, so it stands in the entry whatever the
    // count; the count describes the block pointed at.
    return {tag, type, count, QByteArray(), {name}, addend};
}
