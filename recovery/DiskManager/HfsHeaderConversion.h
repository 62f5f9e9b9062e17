#pragma once

// In-place conversion of big-endian HFS structures to host order, field by
// field in each field's own width. Callers convert a copy, never the sector.

// A 512-byte HFS+ or HFSX volume header; signature, version and finderInfo stay.
void Convert_Vib(unsigned char* header);
// The first 162 bytes of an HFS master directory block; drSigWord, the volume
// name and drFndrInfo stay.
void Convert_MDB(void* block);

// Sizes of the converted parts.
constexpr int kHfsPlusHeaderSize = 512;
constexpr int kMdbConvertedSize = 162;
