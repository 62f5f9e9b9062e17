#pragma once

// The options a running scan consults, read from the options store when a
// scan starts and again whenever the user changes them. A scan looks at them
// for every found entry; reading the property list each time cost more than
// the scan itself.
void LoadScanSettings();

// "ShowPreviewDuringScanning" as last loaded (off until the first load).
bool PreviewDuringScanning();
