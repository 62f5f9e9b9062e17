#pragma once

// Loads the JPEG signature record alone, as the start-up loads it from the
// shipped signature file, so that the deep scans carve photos.
void LoadJpegSignature();
// Drops every loaded signature record again.
void UnloadSignatures();
