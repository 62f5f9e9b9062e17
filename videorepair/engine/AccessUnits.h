#pragma once
// Where one coded picture ends and the next begins in length-prefixed H.264
// and HEVC media data. The units of one picture are told apart from those of
// the next by the unit kinds and the first syntax element of each slice, as
// decoders tell them, never by sizes.
#include <QByteArray>
#include <QtGlobal>

enum class NalCodec { Avc, Hevc };

// Size in bytes (1, 2 or 4) of the length field before every unit, as the
// avcC or hvcC box inside a copied sample description states it; 4 when the
// description holds neither.
int nalLengthSize(const QByteArray& stsd);

// The unit header starting at h (1 byte for H.264, 2 for HEVC, followed by
// the first payload byte) names a unit kind an encoder writes into samples.
bool isNalUnitHeader(NalCodec codec, const unsigned char* h);

// The unit carries (a slice of) a coded picture.
bool carriesPicture(NalCodec codec, const unsigned char* h);

// The unit begins a new access unit when the open one already holds a
// picture: a delimiter, a parameter set or SEI, or the first slice of a
// picture (first_mb_in_slice 0, first_slice_segment_in_pic_flag 1).
bool opensAccessUnit(NalCodec codec, const unsigned char* h);
