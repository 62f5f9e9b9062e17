#pragma once

#include <QString>
#include <QStringList>

#include "recovery/DiskManager/DiskReaderIdentity.h"

// Yes-or-no questions about the machine, asked through the system tools.

// System Integrity Protection with its file-system protection is in force.
bool IsValidSIPEnabled();
// The consent database's row for the maker's kernel extension: `found` when it
// has one, `allowed` from its allowed column (0 or 1; other values leave it).
// The caller presets both to false. A missing database is an ordinary "no".
void SqlDatabasePolicy(bool* found, bool* allowed,
                       const QString& database = QString::fromLatin1(kKextPolicyDatabase));
// The consent database allows the maker's kernel extension.
bool IsUserFullyAllowedKEXT(const QString& database = QString::fromLatin1(kKextPolicyDatabase));
// The processor brand is exactly "Apple M1".
bool IsAppleM1ChipMachine();
// Not an M1 machine, and hardware AES is reported for the root volume
// (normal boot) or for any disk (recovery boot).
bool IsT2SecurityChipMachine();
// Hardware AES for one disk (normal boot) or for any disk (recovery boot).
bool IsHardwareEncryptionDisk(const QString& disk);

// The readers of the tools' answers, for tests.
bool IsSipVersionInRange(const QString& version);
bool IsSipStatusEnabled(const QStringList& csrutilLines);
bool IsAppleM1Brand(const QString& brandLine);
bool IsHardwareAesLine(const QString& line);
