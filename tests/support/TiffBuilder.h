#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Lays out TIFF-style files for tests: a header, directories whose values
// follow them, and data blocks, with offsets that may point forward to
// blocks written later (resolved by Finish).
class TiffBuilder
{
public:
    // One directory entry. A value of 4 bytes or fewer stands in the entry;
    // a longer one follows the directory. `refs` name blocks whose offsets
    // (plus `addend`) become the 32-bit values of the entry.
    struct Entry
    {
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        QByteArray data;
        QStringList refs;
        int64_t addend = 0;
    };

    // `bigEndian` sets the byte order of every number; `head` starts the file.
    TiffBuilder(bool bigEndian, const QByteArray& head = QByteArray());

    bool BigEndian() const { return m_bigEndian; }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }

    QByteArray U16(uint16_t v) const;
    QByteArray U32(uint32_t v) const;

    // The standard 8-byte header with IFD0 at the block named "ifd0".
    void TiffHeader();
    // Names the current end; `align` pads to that multiple first.
    uint32_t Mark(const QString& name, int align = 2);
    // Appends bytes (named when `name` is given) and returns their offset.
    uint32_t Append(const QByteArray& bytes, const QString& name = QString(), int align = 2);
    // A 32-bit field at the current end that will hold a block's offset.
    void AppendRef(const QString& name, int64_t addend = 0);
    // Writes a directory named `name` at the current end and its values after it.
    uint32_t Directory(const QString& name, std::vector<Entry> entries, const QString& next = QString());
    // Names a place inside what was already written.
    void MarkAt(const QString& name, uint32_t offset) { m_marks[name] = offset; }
    uint32_t Offset(const QString& name) const { return m_marks.value(name); }
    bool Has(const QString& name) const { return m_marks.contains(name); }

    // Resolves every reference; all named blocks must exist by now.
    QByteArray Finish();

    // Entries in this builder's byte order.
    Entry Short(uint16_t tag, uint16_t value) const;
    Entry Shorts(uint16_t tag, const std::vector<uint16_t>& values) const;
    Entry Long(uint16_t tag, uint32_t value) const;
    Entry Longs(uint16_t tag, const std::vector<uint32_t>& values) const;
    Entry Rational(uint16_t tag, const std::vector<uint32_t>& numeratorDenominator) const;
    Entry Ascii(uint16_t tag, const QByteArray& text) const; // NUL added
    Entry Undefined(uint16_t tag, const QByteArray& bytes) const;
    // Offsets of named blocks, one LONG each (type 13 for IFD pointers).
    Entry Ref(uint16_t tag, const QString& name, int64_t addend = 0, uint16_t type = 4) const;
    Entry Refs(uint16_t tag, const QStringList& names, uint16_t type = 4) const;
    // An entry whose value is a named block's offset and whose count is `count`.
    Entry Block(uint16_t tag, uint16_t type, uint32_t count, const QString& name, int64_t addend = 0) const;

private:
    struct Patch
    {
        uint32_t at;
        QString name;
        int64_t addend;
    };
    bool m_bigEndian;
    QByteArray m_bytes;
    QMap<QString, uint32_t> m_marks;
    std::vector<Patch> m_patches;
};
