#include "recovery/filesystems/optical/CDFilesys.h"

CDFilesys::CDFilesys(QObject* parent) : QObject(parent) {}

CDFilesys::~CDFilesys() = default;

void CDFilesys::CleanUp() {}
