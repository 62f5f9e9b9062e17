#pragma once

#include <QString>

// The macOS version starts with 11 or 12 (the newer "extension blocked" alert).
bool IsHigherOS();
bool IsHigherOSVersion(const QString& version);

// The staging sequence for the maker's kernel extension. Nothing is copied,
// given new permissions or owners, or loaded on this system: the request is
// only counted, so the guidance can go on to its hint.
void StageKernelExtension();
int KernelExtensionStageRequests();
