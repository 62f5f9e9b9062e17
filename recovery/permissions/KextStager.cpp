/*
 * Checks by prefix, after trimming, for "11." or "12.", so "110.1" and a bare "11" both fail, and
 * keeps a process-wide request counter.
 */
#include "recovery/permissions/KextStager.h"

#include "recovery/chrome/SystemProbes.h"

namespace {
int g_stageRequests = 0;
}

bool IsHigherOSVersion(const QString& version)
{
    const QString trimmed = version.trimmed();
    return trimmed.startsWith(QLatin1String("11.")) || trimmed.startsWith(QLatin1String("12."));
}

bool IsHigherOS()
{
    return IsHigherOSVersion(GetBootOSVersion());
}

void StageKernelExtension()
{
    ++g_stageRequests;
}

int KernelExtensionStageRequests()
{
    return g_stageRequests;
}
