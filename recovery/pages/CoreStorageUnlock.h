#pragma once

#include <QString>

struct ToolOutput;
struct tagDriveInfo;

// A Core Storage logical volume that cannot be read until it is unlocked.
bool IsLockedCoreStorage(const tagDriveInfo* record);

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

// The system has no way to unlock Core Storage volumes: the tool could not be
// run, or it says the operation is not available here.
bool CoreStorageUnlockUnavailable(const ToolOutput& output);

enum class CoreStorageUnlockResult { Unlocked, AlreadyUnlocked, Failed, Unavailable };

// Unlocks a Core Storage logical volume: the passphrase goes to the tool on
// its standard input, never in an argument.
CoreStorageUnlockResult UnlockCoreStorageVolume(const QString& logicalVolumeId, const QString& passphrase);

// What a page does once the user has been told how the unlock went.
enum class CoreStorageOutcome {
    Unchanged,  // the question was closed without a button
    Dropped,    // cancelled or failed: the page drops its selection
    Unlocked,   // the unlocked volume arrives with the automatic drive refresh
    Reload,     // the volume was unlocked already: the page reloads its drive list
};

// Asks for the passphrase, unlocks the volume and tells the user how it went.
CoreStorageOutcome AskAndUnlockCoreStorage(const QString& logicalVolumeId);

// The same unlock, with the tool's answer as the image pages read it.
CoreStorageAnswer RunCoreStorageUnlock(const QString& logicalVolumeId, const QString& passphrase);
