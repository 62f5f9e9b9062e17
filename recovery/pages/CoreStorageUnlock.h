#pragma once

#include <QString>

struct ToolOutput;

// How the unlock tool answered. Success needs a tool that ran, ended with
// status 0 and printed exactly the two success lines ("... successfully
// unlocked" and "... successfully attached as ..."); anything else, no output
// included, is a failure.
bool CoreStorageUnlockSucceeded(const ToolOutput& output);

// Unlocks a Core Storage logical volume: the passphrase goes to the tool on
// its standard input, never in an argument.
bool UnlockCoreStorageVolume(const QString& logicalVolumeId, const QString& passphrase);
