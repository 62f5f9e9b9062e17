#include "recovery/filesystems/apfs/T2M1ChipEngine.h"

T2M1ChipEngine::T2M1ChipEngine(QObject* parent) : QObject(parent) {}

T2M1ChipEngine::~T2M1ChipEngine() = default;

