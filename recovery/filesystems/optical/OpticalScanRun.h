#pragma once

class CDFilesys;

// The optical scan thread's job: the selected disc (unless blank) is read by
// `reader` from the selected drive's device (an audio-only disc yields no
// entries). Returns false when nothing was read.
bool ReadSelectedDisc(CDFilesys* reader);

// One optical scan in the order the optical scan thread runs it, for callers
// without the thread: the application is busy, the job runs, then the busy
// and stop flags are cleared.
bool RunOpticalScan(CDFilesys* reader);
