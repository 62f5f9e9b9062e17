#pragma once
// One buffered window over a stdio stream opened for reading. Every walk of
// the engine examines positions one at a time; the window turns that into
// large sequential reads. Offsets are 64-bit; bytes past the end read as 0.
#include <QByteArray>
#include <QtGlobal>
#include <cstdio>

class SourceWindow {
public:
    SourceWindow() = default;
    SourceWindow(FILE* file, quint64 size) { reset(file, size); }

    void reset(FILE* file, quint64 size);
    quint64 size() const { return m_size; }
    bool isOpen() const { return m_file != nullptr; }

    // Copies n bytes from pos into out; what lies past the end is zero.
    void read(quint64 pos, char* out, int n);
    quint8 byteAt(quint64 pos);
    quint32 be32(quint64 pos);
    quint64 be64(quint64 pos);
    // The four bytes at pos are the four letters of type.
    bool isType(quint64 pos, const char* type);

private:
    void fill(quint64 pos);

    FILE* m_file = nullptr;
    quint64 m_size = 0;
    quint64 m_base = 0;
    QByteArray m_block;
};
