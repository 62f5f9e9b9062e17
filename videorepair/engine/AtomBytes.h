/*
 * Appends values to one growing byte array, most significant byte first, each wider integer split
 * into two calls of the next narrower writer. The appending calls return the builder itself, so an
 * atom can be written as one chained expression.
 */
#pragma once
// Builds the big-endian bytes of QuickTime atoms.
#include <QByteArray>

class AtomBytes {
public:
    AtomBytes& u8(quint8 v) { m_bytes.append(char(v)); return *this; }
    AtomBytes& u16(quint16 v) { return u8(quint8(v >> 8)).u8(quint8(v)); }
    AtomBytes& u32(quint32 v) { return u16(quint16(v >> 16)).u16(quint16(v)); }
    AtomBytes& u64(quint64 v) { return u32(quint32(v >> 32)).u32(quint32(v)); }
    AtomBytes& type(const char* fourcc) { m_bytes.append(fourcc, 4); return *this; }
    AtomBytes& zeros(int n) { m_bytes.append(QByteArray(n, '\0')); return *this; }
    AtomBytes& bytes(const QByteArray& b) { m_bytes.append(b); return *this; }
    AtomBytes& unityMatrix()
    {
        // Nine values, 36 bytes: 1.0 is 0x00010000 in 16.16 fixed point, but 0x40000000 in the
        // last column's 2.30.
        return u32(0x00010000).u32(0).u32(0).u32(0).u32(0x00010000).u32(0).u32(0).u32(0).u32(0x40000000);
    }
    const QByteArray& data() const { return m_bytes; }
    int size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};
