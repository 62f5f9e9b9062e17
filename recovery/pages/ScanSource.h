#pragma once

#include <QString>

class ScanResults;
struct tagDriveInfo;

// What the drive page and the whole-disk page share on the way from a chosen
// source to a running scan.

// Whether an engine serves the source; otherwise the user is told why and
// nothing changes.
bool SourceCanBeScanned(const tagDriveInfo* record, bool opticalSource);

// Opens the selected optical drive's device for the optical scan (the
// descriptor goes to pApp); a device that does not open is an error shown to
// the user, not an empty scan.
bool OpenSelectedOpticalDevice();

// A fresh results window in place of the current one: the old one is
// disconnected, cleaned and deleted later; the new one is ready for a start.
ScanResults* ReplaceResultsWindow();

// The message after the extension guidance when the consent database still
// does not allow the extension.
void ShowExtensionNotAllowed();

// Opens a disk image read-only; -1 when it cannot be opened.
int OpenDiskImage(const QString& path);
