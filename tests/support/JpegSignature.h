#pragma once

#include <QByteArray>

#include <cstdint>

// Loads the JPEG signature record alone, as the start-up loads it from the
// shipped signature file, so that the deep scans carve photos.
void LoadJpegSignature();
// Adds one more signature record at offset 0 to those loaded.
void AppendSignature(const char* extension, const QByteArray& signature, uint8_t typeId, uint8_t group,
                     uint32_t maxSizeKB);
// Drops every loaded signature record again.
void UnloadSignatures();
