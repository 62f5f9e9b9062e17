#pragma once

#include <QString>

struct ToolOutput;

// What the unlock tool's answer means.
enum class CoreStorageAnswer {
    Unlocked,         // status 0 and exactly the two success lines
    Failed,           // any other printed answer
    AlreadyUnlocked,  // the tool ran and printed nothing
    NoAnswer,         // the tool could not be run
};
// Success needs exactly the two success lines ("... successfully unlocked" and
// "... successfully attached as ..."), each line counted once.
CoreStorageAnswer ReadCoreStorageAnswer(const ToolOutput& output);

// How the unlock tool answered. Success needs a tool that ran, ended with
// status 0 and printed exactly the two success lines; anything else, no output
// included, is a failure.
bool CoreStorageUnlockSucceeded(const ToolOutput& output);

// Unlocks a Core Storage logical volume: the passphrase goes to the tool on
// its standard input, never in an argument.
CoreStorageAnswer RunCoreStorageUnlock(const QString& logicalVolumeId, const QString& passphrase);
bool UnlockCoreStorageVolume(const QString& logicalVolumeId, const QString& passphrase);
