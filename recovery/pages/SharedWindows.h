#pragma once

// Creates, once per process, the file-system engines and the long-lived
// windows: the results window, the Create Image, Preferences and update
// windows, the whole-disk page (photo edition) and, when the page "Select What
// To Recover" comes first, the drive page. Then the version record, the
// start-time update check, the signature lists and the feedback survey's
// first setting. Only the missing windows and engines are made again.
void AllocSharedWindows(bool withDrivePage);
