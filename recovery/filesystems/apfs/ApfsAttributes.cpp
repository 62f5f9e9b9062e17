/*
 * Frees the extent chains that an attribute set owns, and looks up an attribute by name, null when
 * absent.
 */
#include "recovery/filesystems/apfs/ApfsAttributes.h"

#include "recovery/filesystems/apfs/ApfsExtentLists.h"

ApfsAttributeSet::~ApfsAttributeSet()
{
    for (ApfsAttribute& a : items)
        FreeExtentChain(a.extents);
}

const ApfsAttribute* ApfsAttributeSet::Find(const char* name) const
{
    for (const ApfsAttribute& a : items)
        if (a.name == name)
            return &a;
    return nullptr;
}
