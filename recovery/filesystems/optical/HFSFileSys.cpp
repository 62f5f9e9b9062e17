#include "recovery/filesystems/optical/HFSFileSys.h"

HFSFileSys::HFSFileSys(QObject* parent) : QObject(parent) {}

HFSFileSys::~HFSFileSys() = default;

void HFSFileSys::SetParameters(unsigned char imageMode)
{
    m_bImageMode = imageMode;
}

// HFS catalogues on discs are not read yet: the session's HFS volume yields
// no entries.
int HFSFileSys::ReadMedia(void*)
{
    return 0;
}

void HFSFileSys::CleanUp() {}
