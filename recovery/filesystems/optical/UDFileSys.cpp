#include "recovery/filesystems/optical/UDFileSys.h"

UDFileSys::UDFileSys(QObject* parent) : QObject(parent) {}

UDFileSys::~UDFileSys() = default;

void UDFileSys::CleanUp() {}
