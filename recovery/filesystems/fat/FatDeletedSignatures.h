#pragma once

#include <QString>

// First-sector signatures of the file types whose deleted entries get their
// first cluster checked: the row of an extension (compared without regard to
// case), -1 when it has none, and whether a sector fits a row.
int DeletedSignatureRow(const QString& extension);
bool DeletedSignatureMatches(int row, const unsigned char* sector, unsigned int sectorBytes);
