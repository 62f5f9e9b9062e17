#pragma once

#include <QString>
#include <QStringList>

// The three programs share the interface language through the LanguageType
// key of their property lists.

// LanguageType of a property list; missing or not a number reads as 0.
int ReadLanguageType(const QString& plistPath);
// Writes `language` as LanguageType into each of `plists` that exists and
// already holds the key.
void WriteLanguageTypeWhereHeld(const QStringList& plists, int language);
