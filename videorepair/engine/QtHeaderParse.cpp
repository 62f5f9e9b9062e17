// Reading track, codec and timing values out of a movie header, either the
// damaged file's own or that of a healthy reference file.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cstring>

namespace {

// Largest sound description, in bytes, that is copied from the damaged file itself; SoundStsdLimit
// is the one for a reference file.
constexpr quint32 DamagedStsdLimit = 669;
// A video description carries the decoder's parameter sets (x265 adds its
// settings, some kilobytes): without it no frame of the track decodes.
constexpr quint32 VideoStsdLimit = 1 << 20;
constexpr quint32 SoundStsdLimit = 599;

// tkhd and mdhd of version 1 carry 64-bit times: their later fields move.
quint64 versionShift(SourceWindow& file, quint64 type, quint64 shift)
{
    // The position points at the four type letters, so the version byte follows at +4. In a
    // version 1 mdhd two times grow from 4 to 8 bytes each, which moves the time scale from +16 to
    // +24.
    return file.byteAt(type + 4) == 1 ? shift : 0;
}

} // namespace

void ThreadVideoRepair::ScanHeader()
{
    bVideoTrak = bCttsPattern = bSoundTrak = bTwosCodec = false;
    bJpegCodec = bProResCodec = bHevcCodec = false;
    TimeScaleVideo = VFrameWidth = VFrameHeight = samplePerDuration = 0;
    TimeScaleSound = samplePerDurationSound = 0;
    ParseMovieHeader(m_damaged, false);
}

void ThreadVideoRepair::ScanRefFileHeader()
{
    bVideoTrak = bCttsPattern = bSoundTrak = bTwosCodec = bProResCodec = false;
    TimeScaleSound = samplePerDurationSound = 0;
    // A movie header must be smaller than the file that holds it. Otherwise nothing is read, but
    // the reference is still closed below.
    if (dwMoovSize < oriRefFileSize) {
        ParseMovieHeader(m_reference, true);
        KeepSampleTables(m_reference, true);
    }
    if (fpReference) {
        fclose(fpReference);
        fpReference = nullptr;
    }
    // The window is emptied together with the file handle, so that it no longer refers to a closed
    // file.
    m_reference.reset(nullptr, 0);
}

// Expects dwOffset at the type letters of mvhd, as LocateHeader leaves it. The walk moves on byte
// by byte and compares four letters at each position instead of following box sizes, so it still
// finds boxes when sizes in between are damaged. What a name means depends on whether the current
// track is video or sound.
void ThreadVideoRepair::ParseMovieHeader(SourceWindow& file, bool reference)
{
    dwCttsEntryCount = 0;
    dwTrakStart = 0;
    dwVideoStsdSize = dwSoundStsdSize = 0;
    pVideoStsd.clear();
    pSoundStsd.clear();
    dwCttsCount1 = dwCttsCount2 = dwCttsCount3 = dwCttsOffset1 = 0;
    dwCttsOffset2 = dwCttsOffset3 = 0;
    int sttsCount = 0;
    ScanLogWriter log(fpScanLog, m_nScanLogKey);

    dwOffset += 24;
    dwHeaderScanStart = dwOffset;
    const quint64 size = file.size();
    // A header claiming at least as many bytes as the scanned range is not believed; the values
    // cleared above then stay empty.
    if (!reference && quint64(dwMoovSize) >= dwScanEnd)
        return;
    // The full box size is counted from a point behind the mvhd start, so the walk may run a
    // little past the header. The mdat checks below stop it there.
    const quint64 end = qMin(dwHeaderScanStart + dwMoovSize, size);

    auto copyBox = [&file](quint64 start, quint32 length) {
        QByteArray box(int(length), '\0');
        file.read(start, box.data(), int(length));
        return box;
    };

    bool done = false;
    while (!done && !bStopFlag && dwOffset < end) {
        const quint64 t = dwOffset;
        char w[4];
        file.read(t, w, 4);
        auto is = [&w](const char* name) { return std::memcmp(w, name, 4) == 0; };

        // The kind of a track is known only from vmhd or smhd deep inside it, while tkhd and mdhd
        // come earlier. So this looks ahead for either one, then sends the walk back to just
        // behind the trak letters to read the track with the right flag set.
        if (is("trak")) {
            const quint32 trakSize = file.be32(t - 4);
            dwTrakStart = t;
            const quint64 lookEnd = qMin<quint64>(t + trakSize, end);
            for (quint64 p = t; trakSize && p < lookEnd && !bStopFlag; ++p) {
                // If neither box is found, dwOffset ends on the last byte looked at, and the step
                // at the end of the loop moves on to the type letters of the next box.
                dwOffset = p;
                if (file.isType(p, "vmhd") || file.isType(p, "smhd")) {
                    const bool video = file.isType(p, "vmhd");
                    // A track is either video or sound: the flag of the other
                    // kind must not carry over from an earlier track.
                    bVideoTrak = video;
                    bSoundTrak = !video;
                    dwOffset = dwTrakStart + 4;
                    break;
                }
            }
        }

        // The look-ahead may have moved dwOffset, so the checks below use the position where w was
        // read.
        const quint64 p = t;
        if (bVideoTrak) {
            if (is("mdhd")) {
                TimeScaleVideo = file.be32(p + 16 + versionShift(file, p, 8));
            } else if (is("jpeg")) {
                // The reference's codec decides the scanner as much as the damaged file's own would.
                bJpegCodec = true;
            } else if (is("apch") || is("apcn") || is("apcs") || is("apco") || is("ap4h")) {
                bProResCodec = true;
            } else if (is("hvc1")) {
                bHevcCodec = true;
            } else if (is("mdat")) {
                done = true;
            } else if (is("stsc")) {
                // When stsc comes before stts, no duration is known yet. The size of stsc leads
                // from its type letters to those of the next box, and the first duration is taken
                // from there. Clearing bVideoTrak then makes the walk ignore the rest of this
                // track.
                if (!reference && samplePerDuration == 0) {
                    const quint32 s = file.be32(p - 4);
                    if (file.isType(p + s, "stts"))
                        samplePerDuration = file.be32(p + s + 16);
                }
                bVideoTrak = false;
            } else if (is("tkhd")) {
                const quint64 shift = versionShift(file, p, 12);
                // Width and height are 16.16 fixed-point numbers: 0x07800000 shifted right by 16
                // gives 1920.
                VFrameWidth = file.be32(p + 80 + shift) >> 16;
                VFrameHeight = file.be32(p + 84 + shift) >> 16;
                if (reference) {
                    log.writeText("FrameWidthFF" + QString::number(VFrameWidth));
                    log.writeText("FrameHeightFF" + QString::number(VFrameHeight));
                }
            } else if (is("stsd")) {
                dwVideoStsdSize = file.be32(p - 4);
                const quint32 limit = VideoStsdLimit;
                // 16 bytes are the box header, version and entry count. The copy starts at the
                // size field, so it holds the complete box; a size outside the range leaves the
                // description empty.
                pVideoStsd = dwVideoStsdSize >= 16 && dwVideoStsdSize <= limit
                                 ? copyBox(p - 4, dwVideoStsdSize) : QByteArray();
            } else if (is("stts")) {
                // sttsCount runs across both kinds of track. In a reference the second table ends
                // the walk; in the damaged file the walk goes on, so boxes behind it can still be
                // read.
                if (sttsCount == 2) {
                    done = true;
                } else {
                    samplePerDuration = file.be32(p + 16);
                    if (++sttsCount == 2 && reference)
                        done = true;
                }
            } else if (is("ctts")) {
                dwCttsOffset3 = 0;
                dwCttsEntryCount = file.be32(p + 8);
                // A single entry means one constant offset, so there is no pattern to keep.
                if (dwCttsEntryCount >= 2) {
                    bCttsPattern = true;
                    dwCttsCount1 = file.be32(p + 12);
                    dwCttsOffset1 = file.be32(p + 16);
                    dwCttsCount2 = file.be32(p + 20);
                    dwCttsOffset2 = file.be32(p + 24);
                    // The aim is an offset for each of the first few pictures. A second run of one
                    // sample needs the third entry as well; a second run of two already covers the
                    // third, so entries (1, 2000) and (2, 500) give 2000, 500, 500.
                    if (dwCttsCount2 == 1) {
                        dwCttsCount3 = file.be32(p + 28);
                        dwCttsOffset3 = file.be32(p + 32);
                    } else if (dwCttsCount2 == 2) {
                        dwCttsOffset3 = dwCttsOffset2;
                    }
                    dwOffset = p + 27; // the walk goes on at +28
                }
            }
        }
        // The video branch may just have ended the walk on this same box, which must not then be
        // read as sound.
        if (bSoundTrak && !done) {
            if (is("stsd")) {
                dwSoundStsdSize = file.be32(p - 4);
                const quint32 limit = reference ? SoundStsdLimit : DamagedStsdLimit;
                pSoundStsd = dwSoundStsdSize >= 16 && dwSoundStsdSize <= limit
                                 ? copyBox(p - 4, dwSoundStsdSize) : QByteArray();
            } else if (is("mdhd")) {
                TimeScaleSound = file.be32(p + 16 + versionShift(file, p, 8));
                if (reference)
                    log.writeText("TimeScaleSound = " + QString::number(TimeScaleSound), "\r\n");
            } else if (is("twos") || is("sowt")) {
                // ChooseAndRunScanner picks the scanner for this flag only when no JPEG, ProRes or
                // HEVC flag is set.
                bTwosCodec = true;
            } else if (is("stts")) {
                samplePerDurationSound = file.be32(p + 16);
                // With sound stored first this is table one, and the walk carries on to the video
                // track.
                if (++sttsCount == 2)
                    done = true;
            } else if (is("mdat")) {
                done = true;
            }
        }
        // On the box that ends the walk dwOffset stays put; LocateHeader resumes from there.
        if (!done)
            ++dwOffset;
    }
    // Says that a movie header was reached, not that a usable track was found in it.
    bHeaderFound = true;
}
