#include "recovery/filesystems/optical/HFSFileSys.h"

HFSFileSys::HFSFileSys(QObject* parent) : QObject(parent) {}

HFSFileSys::~HFSFileSys() = default;

void HFSFileSys::CleanUp() {}
