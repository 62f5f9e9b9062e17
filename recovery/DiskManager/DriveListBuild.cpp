#include "recovery/DiskManager/DriveListBuild.h"

#include "platform/disk/DevicesHeldOpen.h"
#include "recovery/DiskManager/DiskDiscovery.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"

#include <QAtomicInteger>
#include <QMutexLocker>

namespace {

QAtomicInteger<unsigned long long> g_generation;

} // namespace

QMutex& DriveListBuildLock()
{
    static QMutex lock;
    return lock;
}

unsigned long long DriveListGeneration()
{
    return g_generation.loadAcquire();
}

void MarkDriveListReplaced()
{
    g_generation.fetchAndAddOrdered(1);
}

void BuildDriveList()
{
    QMutexLocker lock(&DriveListBuildLock());
    const DevicesHeldOpen held;
    GetDisk();
    GetVol vol;
    {
        // A disk's tables and boot sectors come in a dozen small reads: its
        // source is opened once for them, not for each.
        const SourceReaderScope readers;
        vol.GetLogicalVolumes();
    }
    auto* optical = new CCDInfo();
    CCDInfo* previous = pApp.m_pCDInfo;
    pApp.m_pCDInfo = optical;
    optical->EnumCDDrivesandLetters();
    // Readers fetch the object through pApp and do not hold it across a
    // build, so the previous one can go.
    delete previous;
    g_generation.fetchAndAddOrdered(1);
}
