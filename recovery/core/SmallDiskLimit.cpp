/*
 * Defines the shared limit, which stays 0 until another value is stored.
 */
#include "recovery/core/SmallDiskLimit.h"

unsigned long long g_nSmallDiskSectors = 0;
