#pragma once

// Creates, once per process, the file-system engines and the long-lived
// windows: the results window, the Create Image, Preferences and update
// windows, the whole-disk page (photo edition) and, when the page "Select What
// To Recover" comes first, the drive page. Then the version record, the
// start-time update check and the signature lists. Only the missing ones are
// made again.
void AllocSharedWindows(bool withDrivePage);
