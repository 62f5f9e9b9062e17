#pragma once

#include <QString>

// The two editions of Vuvazove, built from the same sources.
constexpr unsigned char kPhotoEdition = 32;
constexpr unsigned char kDataEdition = 16;

// Name of the edition's product bundle and property list ("" for an unknown edition).
QString EditionProductName(unsigned char edition);
// Application name of the settings store that holds the licence answer.
QString EditionPreferencesName(unsigned char edition);
