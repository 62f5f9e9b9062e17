#include "recovery/filesystems/hfs/MacFileSys.h"

MacFileSys::MacFileSys(QObject* parent) : QObject(parent) {}

MacFileSys::~MacFileSys() = default;

