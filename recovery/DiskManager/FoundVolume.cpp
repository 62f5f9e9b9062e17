#include "recovery/DiskManager/FoundVolume.h"

#include <cstdlib>
#include <cstring>

tagFoundVolume* StartEfs = nullptr;
tagFoundVolume* Efs = nullptr;

tagFoundVolume* AppendFoundVolume()
{
    auto* volume = static_cast<tagFoundVolume*>(calloc(1, sizeof(tagFoundVolume)));
    if (!volume)
        return nullptr;
    if (Efs)
        Efs->pNext = volume;
    else
        StartEfs = volume;
    Efs = volume;
    return volume;
}

void FreeFoundVolumes()
{
    tagFoundVolume* volume = StartEfs;
    while (volume) {
        tagFoundVolume* next = volume->pNext;
        free(volume);
        volume = next;
    }
    StartEfs = nullptr;
    Efs = nullptr;
}

void SetFoundVolumeName(tagFoundVolume* volume, const QString& name)
{
    memset(volume->szName, 0, sizeof(volume->szName));
    const int units = qMin(name.size(), 64);
    memcpy(volume->szName, name.utf16(), static_cast<size_t>(units) * 2);
}

QString FoundVolumeName(const tagFoundVolume* volume)
{
    int units = 0;
    while (units < 64 && volume->szName[units] != 0)
        ++units;
    return QString::fromUtf16(volume->szName, units);
}
