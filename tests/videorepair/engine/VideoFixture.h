#pragma once
// Drives the video repair thread as the window does and checks its outputs
// with ffmpeg's own tools.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Folder of the videos made by tests/fixtures/make_videos.sh (made once).
QString videoFixtureDir();

// Three-second clips with sound, as phones and cameras write them: H.264 or
// HEVC with AAC, H.264 with PCM, their movie box after the media data; then
// one with the box first, a 3GP with H.263 and AAC, H.264 with stereo AAC
// and H.264 with 24-bit PCM; H.264 with B-frames; H.264 with AAC at 96 and
// 88.2 kHz, and with AAC of the main profile.
struct SoundClip {
    const char* name;
    QStringList encode; // ffmpeg arguments after the two sources
    const char* sound;  // the audio source's sample rate
};
const QList<SoundClip>& soundClips();
// The clip, made once per build tree; another: a second recording made the
// same way, of other pictures, another tone and shorter.
QString soundClip(const SoundClip& clip, bool another = false);

struct StatusRecord {
    bool repaired;
    QString name;
};

struct DecodeRecord {
    QString name;
    int decoded;       // frames the decoder got out of the output
    unsigned samples;  // video samples written
    bool errorFree;
};

struct BatchRecord {
    QStringList events;                   // signal names in emission order
    QList<QPair<unsigned, unsigned>> overall;
    QList<StatusRecord> statuses;
    QList<DecodeRecord> decodes;
    QList<unsigned> progress;             // the file progress bar's values, in order
};

// Runs one batch to its end on the repair thread. A non-empty reference
// makes it an advance repair. stopOnRange stops the batch at the first
// progress range the thread announces.
BatchRecord runBatch(const QStringList& files, const QString& reference = QString(),
                     const QString& destDir = QString(), bool stopOnRange = false);

// ZeroMoovHeader wipes only the movie box's size and type: its tables stay
// in the file, among the media data a scan walks through.
enum class Damage { ZeroMoov, ZeroMdatHeader, CutAtMdatEnd, ZeroMoovHeader };
// Copies source into folder and damages the copy; returns the copy's path.
QString damagedCopy(const QString& source, const QString& folder, Damage damage);

// Copies source into folder with its bytes changed by edit; returns the copy's path.
QString editedCopy(const QString& source, const QString& folder, const std::function<void(QByteArray&)>& edit);

QByteArray sha1Of(const QString& path);
QString runTool(const QString& program, const QStringList& args, QString* errors = nullptr);
// Where a QuickTime/MP4 file's atoms do not add up: the top-level atoms must
// cover the file exactly, and the children of every container atom (movie,
// track, media, media information, sample table, edits, data information)
// must fill it exactly. Empty for a sound file.
QStringList atomFaults(const QString& path);
// exiftool's verdict on the file's structure ("OK", or its warnings).
QString exiftoolValidation(const QString& path);

struct DecodedVideo {
    QStringList frameHashes;  // one per decoded video frame, in output order
    QString errors;           // what the decoder reported
};
// Decodes every frame of the first video stream once; the results of the
// unchanged fixtures are kept.
DecodedVideo decodeVideo(const QString& path);
// (position, size) of every packet of a stream ("v:0", "a:0"), as ffprobe lists them.
QList<QPair<quint64, quint64>> streamPackets(const QString& path, const QString& stream);
inline QList<QPair<quint64, quint64>> videoPackets(const QString& path)
{
    return streamPackets(path, "v:0");
}
// Hashes of the packets of a stream as stored, one per packet.
QStringList packetHashes(const QString& path, const QString& stream);
// The original's video packets lying wholly in its first `bytes` bytes.
QList<QPair<quint64, quint64>> wholeVideoPackets(const QString& original, quint64 bytes);
// The frames decoded from the original's first `count` video packets alone
// (copied into a file of `scratch`).
DecodedVideo decodeFirstPackets(const QString& original, int count, const QString& scratch);
// Video records of a scan log, in log order.
QList<QPair<quint64, quint64>> loggedVideo(const QString& logPath);

