#pragma once

class CDFilesys;

// One optical scan in the order the optical scan thread runs it: the
// application is busy, the selected disc (unless blank) is read by `reader`
// (an audio-only disc yields no entries), then the busy and stop flags are
// cleared. Returns false when nothing was read.
bool RunOpticalScan(CDFilesys* reader);
