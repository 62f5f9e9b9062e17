#pragma once

#include <QByteArray>

// Loads the JPEG signature record alone, as the start-up loads it from the
// shipped signature file, so that the deep scans carve photos.
void LoadJpegSignature();
// One more record in the working list; CreateHeaderHash makes it visible.
void AddSignature(const char* extension, unsigned char typeId, unsigned char group, const QByteArray& signature,
                  unsigned int offset = 0, unsigned int maxKiB = 10240);
// Drops every loaded signature record again.
void UnloadSignatures();
