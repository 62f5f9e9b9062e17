/*
 * Makes test videos, damages copies of them, runs the repair thread over them and reads the
 * outputs back through ffmpeg, ffprobe, exiftool and an atom walk of its own. A test takes a
 * source clip, passes it through damagedCopy or editedCopy, hands the copy to runBatch and
 * compares the output with the original by packets, frames or atoms. runBatch works through global
 * settings of the repair engine, so batches in one process must follow each other. A failure to
 * make or copy a file is reported as a gtest expectation, and the caller still gets a path.
 */
#include "VideoFixture.h"

#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/ThreadVideoRepair.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <gtest/gtest.h>

// The script runs at the first call in a process. The flag is set whatever the exit code, so a
// failure is reported once and not tried again.
QString videoFixtureDir()
{
    const QString dir = QString(SUITE_FIXTURE_DIR) + "/videos";
    static bool made = false;
    if (!made) {
        QProcess make;
        make.start("bash", {QString(SUITE_SOURCE_DIR) + "/tests/fixtures/make_videos.sh", dir});
        make.waitForFinished(-1);
        EXPECT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        made = true;
    }
    return dir;
}

BatchRecord runBatch(const QStringList& files, const QString& reference, const QString& destDir,
                     bool stopOnRange)
{
    BatchRecord record;
    QMutex lock;
    auto note = [&](const QString& event) {
        QMutexLocker hold(&lock);
        record.events.append(event);
    };
    // A batch run with stopOnRange leaves this flag true, which would stop the next batch too.
    bStopFlag = false;
    bAutoRepair = false;
    m_DestDir = destDir;
    m_RefNewList.clear();
    bAddReferenceBtnClicked = !reference.isEmpty();

    ThreadVideoRepair thread;
    // Every report is taken on the repair thread itself, in emission order.
    auto on = [&thread](auto signal, auto slot) {
        // A queued call would wait for an event loop, and the calling thread runs none while it
        // blocks in wait() below.
        QObject::connect(&thread, signal, &thread, slot, Qt::DirectConnection);
    };
    on(&ThreadVideoRepair::RepairFinish, [&] { note("RepairFinish"); });
    on(&ThreadVideoRepair::ProcessAborted, [&] { note("ProcessAborted"); });
    on(&ThreadVideoRepair::disableAddReferenceBtn, [&] { note("disableAddReferenceBtn"); });
    on(&ThreadVideoRepair::ShowOverAllProgressBar, [&] { note("ShowOverAllProgressBar"); });
    on(&ThreadVideoRepair::OverAllProgressBarMax,
       [&](unsigned n) { note(QString("OverAllProgressBarMax %1").arg(n)); });
    on(&ThreadVideoRepair::WriteProcessingStatus,
       [&](const QString& name) { note("WriteProcessingStatus " + name); });
    on(&ThreadVideoRepair::ShowProgressBar, [&] { note("ShowProgressBar"); });
    on(&ThreadVideoRepair::FileNamelabel, [&](const QString& name) { note("FileNamelabel " + name); });
    on(&ThreadVideoRepair::SetProgressBarRange, [&](unsigned range) {
        note(QString("SetProgressBarRange %1").arg(range));
        // The connection is direct, so the flag is already set when the emitting call returns to
        // the repair thread.
        if (stopOnRange)
            bStopFlag = true;
    });
    // Progress values go to their own list and leave no entry in events.
    on(&ThreadVideoRepair::setProgressvalue, [&](unsigned value) {
        QMutexLocker hold(&lock);
        record.progress.append(value);
    });
    on(&ThreadVideoRepair::WriteStatus, [&](bool found, bool, const QString& name) {
        note(QString("WriteStatus %1 %2").arg(found).arg(name));
        // note() has released the lock by now. QMutex is not recursive, so taking it before that
        // call would deadlock.
        QMutexLocker hold(&lock);
        record.statuses.append({found, name});
    });
    on(&ThreadVideoRepair::FramesDecoded, [&](const QString& name, int decoded, unsigned samples, bool errorFree) {
        note(QString("FramesDecoded %1 %2 %3").arg(name).arg(decoded).arg(samples));
        QMutexLocker hold(&lock);
        record.decodes.append({name, decoded, samples, errorFree});
    });
    // AVI results join the same statuses list as the others, so a test reads one list whatever the
    // format.
    on(&ThreadVideoRepair::WriteAVIFileStatus, [&](bool ok, const QString& name) {
        note(QString("WriteAVIFileStatus %1 %2").arg(ok).arg(name));
        QMutexLocker hold(&lock);
        record.statuses.append({ok, name});
    });
    on(&ThreadVideoRepair::OverAllProgressValue, [&](unsigned done, unsigned percent) {
        note(QString("OverAllProgressValue %1 %2").arg(done).arg(percent));
        QMutexLocker hold(&lock);
        record.overall.append({done, percent});
    });
    thread.GetRefFileList(reference);
    thread.SetInitialSettings(files, false);
    // The handlers hold references to record and lock, which live in this function, so the thread
    // must be finished before it returns. After that record needs no lock.
    thread.wait();
    bAddReferenceBtnClicked = false;
    m_DestDir.clear();
    return record;
}

const QList<SoundClip>& soundClips()
{
    // Tests pick clips by position: SoundClipRepair runs over the whole range and takes entries 1
    // and 2 for damage inside the data, so an entry put before those changes what is tested. Names
    // matter too: the suffix becomes ffmpeg's container format, and "pcm" in a name tells the test
    // that there is no priming AAC frame.
    static const QList<SoundClip> clips{
        {"h264_aac44.mp4", {"-c:v", "libx264", "-c:a", "aac"}, "44100"},
        {"h264_aac48.mp4", {"-c:v", "libx264", "-c:a", "aac"}, "48000"},
        {"hevc_aac48.mp4", {"-c:v", "libx265", "-x265-params", "log-level=none", "-tag:v", "hvc1", "-c:a", "aac"},
         "48000"},
        {"h264_pcm.mov", {"-c:v", "libx264", "-c:a", "pcm_s16le"}, "48000"},
        {"h264_aac44_fast.mp4", {"-c:v", "libx264", "-c:a", "aac", "-movflags", "+faststart"}, "44100"},
        {"h263_aac.3gp", {"-c:v", "h263", "-s", "176x144", "-c:a", "aac", "-ac", "1", "-ar", "16000"}, "16000"},
        {"h264_aac48_stereo.mp4", {"-c:v", "libx264", "-c:a", "aac", "-ac", "2"}, "48000"},
        {"h264_aac44_stereo.mp4", {"-c:v", "libx264", "-c:a", "aac", "-ac", "2"}, "44100"},
        {"h264_pcm24.mov", {"-c:v", "libx264", "-c:a", "pcm_s24le"}, "48000"},
        // Pictures shown in another order than they are stored, a key picture every 60.
        {"h264_high_bf2.mp4", {"-c:v", "libx264", "-profile:v", "high", "-bf", "2", "-g", "60", "-c:a", "aac"}, "48000"},
        // Sound recorded above 48 kHz.
        {"h264_aac96.mp4", {"-c:v", "libx264", "-c:a", "aac"}, "96000"},
        {"h264_aac88.mp4", {"-c:v", "libx264", "-c:a", "aac"}, "88200"},
        // AAC of the main profile, its prediction on.
        {"h264_aacmain.mp4", {"-c:v", "libx264", "-c:a", "aac", "-profile:a", "aac_main", "-aac_pred", "1"}, "48000"},
    };
    return clips;
}

QString soundClip(const SoundClip& clip, bool another)
{
    const QString dir = QString(SUITE_FIXTURE_DIR) + "/videos/sound";
    const QString path = dir + "/" + (another ? "another_" : "") + clip.name;
    // An existing clip is returned as it is, so changed encode arguments take effect only after
    // the old file is deleted.
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    // Standing after both inputs, -t limits the output, and so both endless sources: 3 seconds of
    // testsrc2 with a 440 Hz tone, or 2 seconds of testsrc with 660 Hz for the other recording.
    QStringList args{"-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
                     another ? "testsrc=size=320x240:rate=25" : "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                     QString("sine=frequency=%1:sample_rate=%2").arg(another ? 660 : 440).arg(clip.sound), "-t",
                     another ? "2" : "3"};
    // Test programs run side by side and may make the same clip at once:
    // each writes a part of its own, and the first whole clip stays (a
    // rename never replaces a file here).
    const QString part = QString("%1.%2.part").arg(path).arg(QCoreApplication::applicationPid());
    // The format is named because ffmpeg cannot tell it from a name ending in ".part";
    // h264_pcm.mov gives "mov".
    args << clip.encode << "-pix_fmt" << "yuv420p" << "-f" << QFileInfo(path).suffix() << part;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    ffmpeg.waitForFinished(-1);
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    if (!QFile::rename(part, path))
        QFile::remove(part);
    return path;
}

namespace {

quint32 be32(const QByteArray& data, qint64 pos)
{
    // Four bytes not wholly inside the data read as 0, which topLevelBox then treats as a size too
    // small to go on from.
    if (pos < 0 || pos + 4 > data.size())
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData() + pos);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

// Start and size of a top-level box.
QPair<qint64, qint64> topLevelBox(const QByteArray& data, const char* type)
{
    qint64 pos = 0;
    while (pos + 8 <= data.size()) {
        qint64 size = be32(data, pos);
        // A 32-bit size of 1 means that the real size follows the type as 64 bits, high half
        // first.
        if (size == 1)
            size = (qint64(be32(data, pos + 8)) << 32) | be32(data, pos + 12);
        if (data.mid(int(pos + 4), 4) == type)
            return {pos, size};
        // A size below 8 cannot cover its own header, and a 0 would leave pos in place forever.
        if (size < 8)
            break;
        pos += size;
    }
    return {-1, 0};
}

} // namespace

QString damagedCopy(const QString& source, const QString& folder, Damage damage)
{
    return editedCopy(source, folder, [damage](QByteArray& data) {
        // Both boxes are located before any byte changes, since a wiped header would end the walk
        // before the boxes behind it.
        const auto moov = topLevelBox(data, "moov");
        const auto mdat = topLevelBox(data, "mdat");
        EXPECT_GE(moov.first, 0);
        EXPECT_GE(mdat.first, 0);
        switch (damage) {
        case Damage::ZeroMoov:
            // The replacement is as long as the box, so everything after it keeps its offset.
            data.replace(int(moov.first), int(moov.second), QByteArray(int(moov.second), '\0'));
            break;
        case Damage::ZeroMdatHeader:
            data.replace(int(mdat.first), 8, QByteArray(8, '\0'));
            break;
        case Damage::ZeroMoovHeader:
            data.replace(int(moov.first), 8, QByteArray(8, '\0'));
            break;
        case Damage::CutAtMdatEnd:
            // The cut removes the movie box only when that box lies behind the media data, so a
            // source with the box first does not suit this case.
            EXPECT_GT(moov.first, mdat.first);
            // With mdat at 40 and a size of 1000, the first 1040 bytes stay.
            data.truncate(int(mdat.first + mdat.second));
            break;
        }
    });
}

QString editedCopy(const QString& source, const QString& folder, const std::function<void(QByteArray&)>& edit)
{
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    edit(data);
    QDir().mkpath(folder);
    // The copy keeps the source's file name, from which tests work out the name of the repaired
    // output. A copy already in the folder is overwritten.
    const QString path = folder + "/" + QFileInfo(source).fileName();
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(data);
    return path;
}

QByteArray sha1Of(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, unlike the 40 hex digits of a real hash.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result().toHex();
}

QString runTool(const QString& program, const QStringList& args, QString* errors)
{
    QProcess tool;
    tool.start(program, args);
    // There is no time limit and the exit code is not looked at: a program that fails to start
    // shows up as empty text. QProcess collects both channels while waiting, so a long output does
    // not block the tool.
    tool.waitForFinished(-1);
    if (errors)
        *errors = QString::fromUtf8(tool.readAllStandardError());
    return QString::fromUtf8(tool.readAllStandardOutput());
}

namespace {

quint64 bigEndian(const QByteArray& bytes, qint64 at, int count)
{
    // Unlike be32 this checks no bounds; walkAtoms makes sure of 8 or 16 bytes before calling.
    // Bytes 00 00 01 20 give 288.
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes[int(at) + i]);
    return value;
}

void walkAtoms(const QByteArray& file, qint64 from, qint64 to, const QString& where, QStringList& faults)
{
    // Only these are entered, as their children start right after the header. Other atoms are
    // stepped over by size.
    static const QStringList containers{"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf"};
    qint64 at = from;
    while (at < to) {
        if (to - at < 8) {
            faults << QString("%1: %2 stray bytes at %3").arg(where).arg(to - at).arg(at);
            return;
        }
        quint64 size = bigEndian(file, at, 4);
        const QString type = QString::fromLatin1(file.mid(int(at) + 4, 4));
        int head = 8;
        // With fewer than 16 bytes left the size stays 1 and is reported below as too small.
        if (size == 1 && to - at >= 16) {
            size = bigEndian(file, at + 8, 8);
            head = 16;
        } else if (size == 0 && where.isEmpty()) {
            size = quint64(to - at); // the last top-level atom runs to the end
        }
        // Compared unsigned and before the cast to qint64, so a huge 64-bit size cannot turn
        // negative. A size that passes moves at forward and never beyond to, so a walk without
        // faults ends exactly at to.
        if (size < quint64(head) || size > quint64(to - at)) {
            faults << QString("%1/%2 at %3 says %4 bytes, %5 left").arg(where, type).arg(at).arg(size).arg(to - at);
            return;
        }
        // A fault inside ends only the walk of that container; this level goes on, because the
        // container's own size was good.
        if (containers.contains(type))
            walkAtoms(file, at + head, at + qint64(size), where + "/" + type, faults);
        at += qint64(size);
    }
}

} // namespace

QStringList atomFaults(const QString& path)
{
    QFile file(path);
    // An empty list means a sound file, so a file that cannot be opened has to return an entry.
    if (!file.open(QIODevice::ReadOnly))
        return {"cannot open " + path};
    const QByteArray bytes = file.readAll();
    QStringList faults;
    walkAtoms(bytes, 0, bytes.size(), QString(), faults);
    return faults;
}

namespace {

// One exiftool answers every file of the program (-stay_open): each start of
// exiftool costs a fifth of a second of processor time, and the repair tables
// ask it about every output.
class StayingExiftool
{
public:
    ~StayingExiftool()
    {
        if (m_tool.state() == QProcess::NotRunning)
            return;
        m_tool.write("-stay_open\nFalse\n");
        m_tool.closeWriteChannel();
        // Exiftool gets ten seconds to end by itself before it is killed. The wait after that
        // collects the killed process and returns at once if it had already ended.
        if (!m_tool.waitForFinished(10000))
            m_tool.kill();
        m_tool.waitForFinished();
    }

    // What exiftool prints for these arguments and the file.
    QString Ask(const QStringList& arguments, const QString& path)
    {
        // Starts the tool at the first question, and again if it has ended since.
        if (m_tool.state() == QProcess::NotRunning) {
            m_tool.setStandardErrorFile(QProcess::nullDevice());
            m_tool.start("exiftool", {"-stay_open", "True", "-@", "-"});
            if (!m_tool.waitForStarted())
                return "exiftool did not start";
        }
        // Exiftool reads one argument a line from its input. The empty last item makes join() end
        // the "-execute" line with a newline, without which the command would stay incomplete.
        m_tool.write((QStringList(arguments) << path << "-execute" << "").join('\n').toUtf8());
        // The answer for one file ends with the line "{ready}".
        QByteArray answer;
        // The minute is allowed for each piece of output, not for the whole answer.
        while (!answer.contains("{ready}\n") && m_tool.waitForReadyRead(60000))
            answer += m_tool.readAllStandardOutput();
        const int end = answer.indexOf("{ready}");
        if (end < 0)
            return "exiftool gave no answer";
        return QString::fromUtf8(answer.left(end));
    }

private:
    QProcess m_tool;
};

} // namespace

QString exiftoolValidation(const QString& path)
{
    // Being static, it is destroyed at program exit, and the destructor then ends the tool.
    static StayingExiftool exiftool;
    return exiftool.Ask({"-validate", "-warning", "-error", "-a", "-s3"}, path).trimmed();
}

DecodedVideo decodeVideo(const QString& path)
{
    static QMap<QString, DecodedVideo> fixtures;
    // Results are kept only for paths in the fixture folder. A repaired output may be written
    // again under the same path, so it is decoded at each call.
    const bool fixture = path.startsWith(videoFixtureDir());
    if (fixture && fixtures.contains(path))
        return fixtures.value(path);
    DecodedVideo decoded;
    // Every decoded frame once, whatever the timestamps say.
    const QString text = runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough",
                                            "-f", "framemd5", "-"},
                                 &decoded.errors);
    decoded.errors = decoded.errors.trimmed();
    for (const QString& line : text.split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        // The hash is the last comma-separated field of a framemd5 line; lines starting with '#'
        // are its header.
        decoded.frameHashes.append(line.section(',', -1).trimmed());
    }
    if (fixture)
        fixtures.insert(path, decoded);
    return decoded;
}

QStringList packetHashes(const QString& path, const QString& stream)
{
    QStringList hashes;
    // With "-c copy" nothing is decoded, so equal lists mean the same coded packets in the same
    // order, whatever container holds them.
    const QString text =
        runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:" + stream, "-c", "copy", "-f", "framemd5", "-"});
    for (const QString& line : text.split('\n')) {
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            hashes.append(line.section(',', -1).trimmed());
    }
    return hashes;
}

QList<QPair<quint64, quint64>> streamPackets(const QString& path, const QString& stream)
{
    QList<QPair<quint64, quint64>> packets;
    const QString text = runTool("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                             "packet=pos,size", "-of", "compact=p=0:nk=0", path});
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        // Fields are found by key, so their order does not matter: "size=3958|pos=48" gives (48,
        // 3958). A value that is absent or not a number counts as 0.
        quint64 pos = 0, size = 0;
        for (const QString& field : line.split('|')) {
            if (field.startsWith("pos="))
                pos = field.mid(4).toULongLong();
            else if (field.startsWith("size="))
                size = field.mid(5).toULongLong();
        }
        packets.append({pos, size});
    }
    return packets;
}

QList<QPair<quint64, quint64>> wholeVideoPackets(const QString& original, quint64 bytes)
{
    QList<QPair<quint64, quint64>> whole;
    for (const auto& packet : videoPackets(original)) {
        // A packet ending exactly at the limit counts: one at 48 with 3958 bytes ends at 4006 and
        // is whole from bytes = 4006 on.
        if (packet.first + packet.second <= bytes)
            whole.append(packet);
    }
    return whole;
}

DecodedVideo decodeFirstPackets(const QString& original, int count, const QString& scratch)
{
    // The name is the same for each count, so a later call replaces the copy. Scratch must
    // therefore lie outside the fixture folder, where decodeVideo would return the result kept for
    // this path.
    const QString copy = scratch + "/first-packets." + QFileInfo(original).suffix();
    QString errors;
    runTool("ffmpeg", {"-v", "error", "-y", "-i", original, "-map", "0:v:0", "-c", "copy", "-frames:v",
                       QString::number(count), copy},
            &errors);
    EXPECT_EQ(errors.trimmed().toStdString(), "");
    return decodeVideo(copy);
}

QList<QPair<quint64, quint64>> loggedVideo(const QString& logPath)
{
    QList<QPair<quint64, quint64>> records;
    // The source size passed is the largest signed 64-bit value, so no real record is dropped for
    // reaching past the end. The log must have been written with the key scanLogKey() returns, as
    // a reader with another key finds no records.
    ScanLogReader reader(logPath, scanLogKey(), ~quint64(0) >> 1);
    ScanLogRecord record;
    while (reader.next(record)) {
        if (record.video)
            records.append({record.offset, record.size});
    }
    return records;
}
