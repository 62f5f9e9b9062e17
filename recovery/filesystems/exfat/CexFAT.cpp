#include "recovery/filesystems/exfat/CexFAT.h"

CexFAT::CexFAT(QObject* parent) : QObject(parent) {}

CexFAT::~CexFAT() = default;

