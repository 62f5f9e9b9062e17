/*
 * Gives a constant answer without looking at any disk.
 */
#include "platform/disk/CoreStorageSupport.h"

bool CoreStorageUnlockAvailable()
{
    return false;
}
