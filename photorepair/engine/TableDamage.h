#pragma once

#include <QByteArray>
#include <QString>

// Which tables of a JPEG photo cannot be as an encoder wrote them. The
// header rebuild mends a damaged table only to the stored table its encoder
// wrote; a table it could not mend stays, and must not be taken for a sound
// one.
struct TableDamage
{
    bool quantisation = false;
    bool huffman = false;

    bool Any() const { return quantisation || huffman; }
};

// The damage of the tables before the first scan of the image that `bytes`
// begin with. A quantisation table is damaged when it holds a 0, bends
// between neighbouring frequencies as no encoder's table does (a value more
// than three times all of its neighbours or under a third of them, a step of
// more than four times; the DC value aside, which an encoder may keep
// apart), or is a known table with damage in it
// (OwnTables::IsDamagedKnownTable). A Huffman
// table is damaged when its codes overflow their lengths, a symbol stands
// twice or is none of its class (by the frame's precision, and for a
// sequential frame the AC size 0 only in end-of-block and run-of-16), or
// its class or number is out of range. A segment whose tables do not fill
// it exactly is damaged in its kind. Bytes that do not begin with a start
// of image tell no damage.
TableDamage JpegTableDamage(const QByteArray& bytes);

// The same of a file, of which only the segments before the first scan are
// read.
TableDamage JpegFileTableDamage(const QString& path);
