#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/core/GlobalApp.h"

#include "platform/system/SystemArchitecture.h"

// Each enumeration sees the protection and approval state of its own moment,
// so an approval given while the program runs counts at the next build. The
// maker's kernel extension is never staged or loaded: its library stand-in
// places no devices, so the raw nodes are read directly.
GetVol::GetVol() : QObject(nullptr)
{
    pApp.m_bSIPEnabled = IsValidSIPEnabled();
    pApp.m_bKextAllowed = IsUserFullyAllowedKEXT();
    pApp.m_apfsVol.InitVolumeSuperBlocks();
    int family = 0;
    if (QuerySystemArchitecture(family)) {
        if (family == 1 || family == 2)
            ProgramRunningOnPowerPc = 1;
        else if (family == 10)
            ProgramRunningOnPowerPc = 0;
    }
}

GetVol::~GetVol() = default;

bool GetVol::IsAppleM1Chip()
{
    return IsAppleM1ChipMachine();
}

bool GetVol::IsHardwareEncryption(QString identifier)
{
    // A recovery boot answers for the whole machine and ignores the name.
    if (pApp.m_nBootMode != 32 && identifier != QLatin1String("/") && !IsBsdName(identifier))
        return false;
    return IsHardwareEncryptionDisk(identifier);
}

bool GetVol::IsT2ChipDrive(QString disk)
{
    if (IsAppleM1Chip())
        return false;
    return IsHardwareEncryption(disk);
}
