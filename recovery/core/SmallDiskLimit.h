#pragma once

// The small-partition limit in 512-byte sectors that the General preferences
// publish and the lost-volume search copies when it starts; 0 hides nothing.
extern unsigned long long g_nSmallDiskSectors;
