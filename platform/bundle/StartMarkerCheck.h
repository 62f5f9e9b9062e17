#pragma once

#include <QString>

// A launcher starts its program with the start marker as the first argument.
// True when `argument` is the start marker, in any letter case.
bool HasStartMarker(const QString& argument);
