#include "recovery/filesystems/fat/CDosPartition.h"

CDosPartition::CDosPartition(QObject* parent) : QObject(parent) {}

CDosPartition::~CDosPartition() = default;

