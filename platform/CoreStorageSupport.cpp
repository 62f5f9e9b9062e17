/*
 * Reports CoreStorage unlocking as unavailable in every case, without examining anything.
 */
#include "platform/CoreStorageSupport.h"

bool CoreStorageUnlockAvailable()
{
    return false;
}
