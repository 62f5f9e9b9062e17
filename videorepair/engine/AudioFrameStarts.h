#pragma once
// First three bytes by which raw AAC frames between the video units of a
// QuickTime/MP4 media-data box are recognised.
#include <QtGlobal>

// The short table of the delimiter-framed H.264 scanner.
bool isAvcAacFrameStart(const unsigned char* b);
// The long table of the fallback scanner; insideFrame leaves out the patterns
// that occur too often inside a frame to end it.
bool isAacFrameStart(const unsigned char* b, bool insideFrame = false);
// The table of the HEVC scanner.
bool isHevcAacFrameStart(const unsigned char* b);
// The first bytes of a raw AAC frame of one or two channels (a single- or
// channel-pair element with tag 0, then a plausible global gain or window
// information of the low-complexity profile), whatever values its encoder
// chose. Used only to tell what follows a video unit: no length field of a
// unit below 8 MiB reads as such a start.
bool isRawAacFrameStart(const unsigned char* b);
