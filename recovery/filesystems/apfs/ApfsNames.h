#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// APFS file names: UTF-8 decoding, canonical decomposition with optional case
// folding, the directory-entry name hash and the two name comparisons.

// Appends the code points of a NUL-terminated UTF-8 name; true at the NUL,
// false at a malformed byte (what was decoded before it stays).
bool Utf8toUtf32(std::vector<char32_t>& out, const char* utf8);
// The decomposition of one code point into `out` and its classes into
// `classes` (room for 4 each): the count written, -1 for an invalid code
// point, 0 for a malformed table entry.
int normalizeOptFoldU32Char(char32_t cp, bool fold, char32_t* out, uint8_t* classes);
// Hangul syllable by rule: 2 or 3 jamo, classes 0.
int normalizeHangul(char32_t cp, char32_t* out, uint8_t* classes);
// Canonical ordering: runs of non-zero classes sorted stably by class.
void CanonicalReorder(char32_t* cps, uint8_t* classes, size_t count);
// Decomposes (and folds) a whole name; false at the first invalid code point.
bool NormalizeFoldString(std::vector<char32_t>& out, const std::vector<char32_t>& in, bool fold);
// Hash of a directory entry as stored in its key: the name length (with its
// NUL) in the low 10 bits, the low 22 bits of the CRC-32C of the normalised
// name above them.
uint32_t HashFilename(const char* utf8, uint16_t nameLength, bool fold);
// -1, 0 or 1 comparing two names after normalisation.
int StrCmpUtf8NormalizedFolded(const char* a, const char* b, bool fold);
// Byte-wise comparison of two counted names; a shared NUL ends it.
int apfs_strncmp(const char* a, size_t lengthA, const char* b, size_t lengthB);
