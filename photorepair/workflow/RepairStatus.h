#pragma once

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
