/*
 * Makes the benchmark disc image and presents it as disk90; the name is registered before
 * TestDevice is given it, and pApp keeps a pointer to the caller's info.
 */
#include "OpticalBenchDisc.h"

#include "BenchMain.h"

#include "platform/disk/DeviceNames.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"

QString OpticalBenchImage()
{
    return ScaledImage(OPTICAL_BENCH_DIR, "iso", ".iso");
}

bool MakeOpticalBenchImage()
{
    return MakeScaledImage(OpticalBenchImage(), OPTICAL_BENCH_SCRIPT);
}

void InsertOpticalBenchDisc(CCDInfo& info)
{
    DeviceNames::Register(QStringLiteral("disk90"), OpticalBenchImage());
    pApp.m_pCDInfo = &info;
    info.TestDevice(QStringLiteral("disk90"), QStringLiteral("/dev/rdisk90"));
    info.m_pSelectedDrive = info.m_pDriveHead;
}
