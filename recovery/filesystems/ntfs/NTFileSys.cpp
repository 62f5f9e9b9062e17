#include "recovery/filesystems/ntfs/NTFileSys.h"

NTFileSys::NTFileSys(QObject* parent) : QObject(parent) {}

NTFileSys::~NTFileSys() = default;

