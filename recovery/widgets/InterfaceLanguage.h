#pragma once

#include "recovery/core/GlobalApp.h"

#include <QString>

// The interface language as the language bytes of pApp give it. Two orders
// are in use: the geometry tables test Chinese before Japanese, the property-
// list keys and help folders Japanese before Chinese. Only one byte is ever
// set, so the orders differ only when a test sets two.
LanguageType GeometryLanguage();
LanguageType InterfaceLanguage();

// "EN", "DE", "FR", "IT", "ES", "JA" or "CN" for a language.
QString LanguageCode(LanguageType language);

// The product title of the running edition, translated in `context`: 32 gives
// "Zuderaz Photo Recovery", 16 "Zuderaz Data Recovery", any other edition an
// empty text.
QString EditionTitle(const char* context);

// A value of the edition's own property list; a missing key reads as empty text
// or false.
QString AppPlistText(const QString& key);
bool AppPlistFlag(const QString& key);
