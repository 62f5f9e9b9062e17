#pragma once

#include <QByteArray>
#include <QString>

// What a photo's decoder reads: the segments before the scan other than the
// application segments and comments, then the scan data up to the end
// marker (or the file's end when it was cut). Empty when the bytes do not
// begin with a start marker and a chain of whole segments up to a scan.
QByteArray JpegDecoderBytes(const QByteArray& bytes);

// Whether the repaired file `output` differs from the photo `input` in
// anything a decoder reads. The writer leaves out application segments and
// ends a cut scan with an end marker; a sound header goes through it
// otherwise unchanged, and such a file has had nothing rebuilt.
bool JpegRebuilt(const QString& input, const QString& output);
