#pragma once

#include <qnamespace.h>

// Status codes of the rows of the repair list.
namespace RepairStatus {
constexpr int Stopped = 1;      // not finished because of a stop
constexpr int Failed = 2;       // the engine failed on the file
constexpr int NothingWritten = 3;
constexpr int Result = 4;       // a result row
constexpr int Repaired = 5;     // at least one result row was made
constexpr int AdvanceOffered = 6;
constexpr int SampleRepair = 7; // a repair with a sample has taken the row up
} // namespace RepairStatus

// What the repair did to a photo, kept on its main result row: the row's
// words and the run's closing notice both come from it.
namespace RepairOutcome {
constexpr int Rebuilt = 1;            // something was rebuilt or extracted; the picture decodes whole
constexpr int RebuiltDataDamaged = 2; // the header was rebuilt; the picture data is still damaged
constexpr int NoDamage = 3;           // nothing needed rebuilding: the copy only leaves out metadata
constexpr int DataDamaged = 4;        // the header was sound and the picture data is damaged: nothing mended
constexpr int TablesDamaged = 5;      // nothing was rebuilt, and a damaged table stays as found
constexpr int RebuiltTablesDamaged = 6; // the header was rebuilt, but a damaged table stays as found
} // namespace RepairOutcome

// Data the window keeps on the rows of the repair list, in column 0.
namespace RepairRole {
constexpr int Outcome = Qt::UserRole + 1; // RepairOutcome of a main result row
constexpr int Note = Qt::UserRole + 2;    // true on the line saying what became of a photo
constexpr int Why = Qt::UserRole + 3;     // a photo's row: the run's words for what went wrong, if any
} // namespace RepairRole
