#include "recovery/filesystems/apfs/QAPFS.h"

QAPFS::QAPFS(QObject* parent) : QObject(parent) {}

QAPFS::~QAPFS() = default;

