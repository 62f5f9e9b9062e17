/*
 * Answers like an optical drive from an image file or a block device holding one. Open takes the
 * track table from a file beside the image or, when there is none, derives it from the image's
 * size, its chained sessions or a probed frame. MMC replies are then built from that table, and
 * sectors are read from the image. Raw images hand out their 2352-byte frames as they are; a
 * 2048-byte image with a CD profile has its sectors wrapped into such frames, so that block size
 * and layout match those of a CD.
 */
#include "platform/optical/OpticalImageDevice.h"

#include "platform/optical/IsoSessionChain.h"

#include <QFileInfo>
#include <QTextStream>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

void ToMsf(uint32_t lba, uint8_t* p)
{
    // Sector 0 lies at 00:02:00, two seconds of 75 frames in, and a minute has 4500 frames. Sector
    // 16 gives 166 frames, which is minute 0, second 2, frame 16.
    const uint32_t frames = lba + 150;
    p[0] = 0;
    p[1] = uint8_t(frames / 4500);
    p[2] = uint8_t((frames / 75) % 60);
    p[3] = uint8_t(frames % 75);
}

// A file's length, or a block device's (a loop device holding an image),
// for which the file length is zero.
qint64 ByteSize(QFile& file)
{
    struct stat st;
    uint64_t bytes = 0;
    if (::fstat(file.handle(), &st) == 0 && S_ISBLK(st.st_mode) && ::ioctl(file.handle(), BLKGETSIZE64, &bytes) == 0)
        return qint64(bytes);
    return file.size();
}

uint8_t Bcd(unsigned v)
{
    // Puts one decimal digit in each half of the byte, so 59 becomes 0x59; this holds for values
    // up to 99.
    return uint8_t(((v / 10) << 4) | (v % 10));
}

} // namespace

// Builds a 2352-byte frame around 2048 bytes of user data. `user` and `frame` must not overlap,
// because parts of the frame are cleared before the data is copied. The EDC and ECC stay zero, so
// the frame has the right layout but no valid checksums.
void WrapRawFrame(uint32_t lba, int mode, const uint8_t* user, uint8_t* frame)
{
    // Only what the user data leaves is cleared: the sync and header before
    // it, the subheader of mode 2 and the zero EDC and ECC after it.
    const uint32_t at = mode == 2 ? 24 : 16;
    std::memset(frame, 0, at);
    // Clears 288 bytes after the data in mode 1 and 280 in mode 2, where the data starts 8 bytes
    // later.
    std::memset(frame + at + kCookedSectorBytes, 0, kRawSectorBytes - at - kCookedSectorBytes);
    // The sync pattern is 00, ten times FF, 00; its two zero bytes come from the clearing above.
    std::memset(frame + 1, 0xFF, 10);
    const uint32_t frames = lba + 150;
    frame[12] = Bcd(frames / 4500);
    frame[13] = Bcd((frames / 75) % 60);
    frame[14] = Bcd(frames % 75);
    frame[15] = uint8_t(mode);
    if (mode == 2) {
        std::memcpy(frame + 24, user, kCookedSectorBytes);   // subheader of form 1 is zero
    } else {
        std::memcpy(frame + 16, user, kCookedSectorBytes);
    }
}

// Reads a cue sheet into a local table and copies it to `table` on success, so a refused sheet
// changes nothing there. FILE must come before the first TRACK, and each track needs its INDEX 01
// before the next one. Commands that are not handled here, such as TITLE, are skipped, as they do
// not move sectors.
bool OpticalImageTable::ReadCueSheet(const QByteArray& sheet, const QString& imageName, uint64_t sectors,
                                     OpticalImageTable* table)
{
    OpticalImageTable t;
    int files = 0, session = 1;
    // True from a TRACK line until its INDEX 01. A further TRACK or the end of the sheet in that
    // state is refused, as the track would have no start.
    bool indexDue = false;
    for (const QByteArray& raw : sheet.split('\n')) {
        const QByteArray line = raw.trimmed();
        const int space = line.indexOf(' ');
        const QByteArray command = (space < 0 ? line : line.left(space)).toUpper();
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
        if (command == "FILE") {
            // One file, the image itself: FILE "name" BINARY.
            const int close = rest.lastIndexOf('"');
            // The last quote ends the name, so the name may hold quotes itself; an unquoted name
            // runs up to the last space.
            const QByteArray name = rest.startsWith('"') && close > 0 ? rest.mid(1, close - 1)
                                                                     : rest.left(rest.lastIndexOf(' '));
            const QByteArray type = rest.mid(rest.lastIndexOf(' ') + 1).toUpper();
            // The name must be that of the image, apart from case; otherwise the sheet describes
            // some other file and its positions mean nothing here.
            if (++files > 1 || type != "BINARY" || QString::fromUtf8(name).compare(imageName, Qt::CaseInsensitive) != 0)
                return false;
        } else if (command == "TRACK") {
            const QList<QByteArray> words = rest.simplified().split(' ');
            bool ok = false;
            const int number = words.value(0).toInt(&ok);
            const QByteArray type = words.value(1).toUpper();
            // Numbers must run 1, 2, 3 without gaps, so a track's number is its place in the list
            // plus one.
            if (!files || indexDue || !ok || words.size() != 2 || number != t.tracks.size() + 1 || number > 99)
                return false;
            OpticalImageTrack track;
            track.number = number;
            track.session = session;
            if (type == "AUDIO")
                track.mode = 0;
            else if (type == "MODE1/2352")
                track.mode = 1;
            else if (type == "MODE2/2352")
                track.mode = 2;
            else
                return false;
            t.tracks << track;
            indexDue = true;
        } else if (command == "INDEX") {
            const QList<QByteArray> words = rest.simplified().split(' ');
            const QList<QByteArray> msf = words.value(1).split(':');
            if (t.tracks.isEmpty() || words.size() != 2 || msf.size() != 3)
                return false;
            bool a = false, b = false, c = false;
            const int minutes = msf[0].toInt(&a), seconds = msf[1].toInt(&b), frames = msf[2].toInt(&c);
            if (!a || !b || !c || minutes < 0 || seconds < 0 || seconds > 59 || frames < 0 || frames > 74)
                return false;
            if (words[0].toInt() != 1)
                continue;   // the pregap of index 0 counts to the track before
            // Positions in the sheet count from the start of the file, so no 150 frames are taken
            // off: 02:10:30 is 9000 + 750 + 30 = sector 9780.
            const uint64_t start = uint64_t(minutes) * 4500 + uint64_t(seconds) * 75 + uint64_t(frames);
            OpticalImageTrack& track = t.tracks.last();
            // Starts must rise strictly and lie inside the image. The sizes computed at the end
            // rely on this: the subtraction can neither wrap nor give zero. A second INDEX 01 for
            // the same track is refused as well.
            if (!indexDue || start >= sectors || (t.tracks.size() > 1 && start <= t.tracks[t.tracks.size() - 2].start))
                return false;
            track.start = uint32_t(start);
            indexDue = false;
        } else if (command == "REM") {
            const QList<QByteArray> words = rest.simplified().split(' ');
            if (words.value(0).toUpper() != "SESSION")
                continue;
            bool ok = false;
            const int number = words.value(1).toInt(&ok);
            // The session applies to the tracks that follow. It may repeat the current number or
            // go up by one, but not back and not skip one.
            if (!ok || number < session || number > session + 1)
                return false;
            session = number;
        } else if (command == "PREGAP" || command == "POSTGAP") {
            return false;   // sectors the image does not hold
        }
    }
    if (t.tracks.isEmpty() || indexDue)
        return false;
    for (int i = 0; i < t.tracks.size(); ++i) {
        // A track reaches to the start of the next one, the last to the end of the image: starts 0
        // and 9780 in 20000 sectors give the sizes 9780 and 10220.
        const uint64_t end = i + 1 < t.tracks.size() ? t.tracks[i + 1].start : sectors;
        t.tracks[i].size = uint32_t(std::min<uint64_t>(end - t.tracks[i].start, 0xFFFFFFFFu));
    }
    *table = t;
    return true;
}

// Returns false when a table is there but cannot be used. With none there it returns true and
// leaves `found` false, and the caller has to make up a table. For "disc.bin" it looks for
// "disc.bin.toc" first and then for "disc.cue".
bool OpticalImageTable::ReadBeside(const QString& image, OpticalImageTable* table, bool* found)
{
    *found = false;
    QFile file(image + QStringLiteral(".toc"));
    if (!file.exists()) {
        const QFileInfo info(image);
        QFile cue(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".cue"));
        if (!image.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive) || !cue.exists())
            return true;
        *found = true;
        // The sheet is loaded into memory in one piece, so its size is limited to 1 MiB.
        constexpr qint64 kLongestSheet = 1 << 20;
        if (!cue.open(QIODevice::ReadOnly) || cue.size() > kLongestSheet)
            return false;
        return ReadCueSheet(cue.readAll(), info.fileName(), uint64_t(info.size()) / kRawSectorBytes, table);
    }
    *found = true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    OpticalImageTable t;
    int number = 0;
    while (!in.atEnd()) {
        // A line is "profile" with a hexadecimal number, "status" with a decimal one, or "track"
        // with session, start, size, mode and perhaps the last recorded sector; # starts a comment
        // line. Anything else refuses the whole table. "track 1 0 1000 1 899" is a mode 1 track of
        // session 1 on sectors 0 to 999, recorded up to 899.
        const QStringList words = in.readLine().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.first().startsWith(QLatin1Char('#')))
            continue;
        bool ok = true;
        if (words.first() == QLatin1String("profile") && words.size() == 2) {
            t.profile = words[1].toInt(&ok, 16);
        } else if (words.first() == QLatin1String("status") && words.size() == 2) {
            t.discStatus = words[1].toInt(&ok);
        } else if (words.first() == QLatin1String("track") && (words.size() == 5 || words.size() == 6)) {
            OpticalImageTrack track;
            bool a = false, b = false, c = false;
            track.session = words[1].toInt(&a);
            track.start = words[2].toUInt(&b);
            track.size = words[3].toUInt(&c);
            track.mode = words[4] == QLatin1String("audio") ? 0 : words[4].toInt(&ok);
            if (words.size() == 6 && ok) {
                track.lastRecorded = words[5].toUInt(&ok);
                // Compares the distance from the start with the size, because start + size could
                // overflow 32 bits.
                ok = ok && track.lastRecorded >= track.start && track.lastRecorded - track.start < track.size;
            }
            // Tracks are numbered by the order of their lines; the lines themselves carry no
            // number.
            track.number = ++number;
            ok = ok && a && b && c && track.session >= 1 && track.session <= 99 && number <= 99;
            t.tracks << track;
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
    *table = t;
    return true;
}

// Returns null when the image does not open, and also when a table beside it is unusable: the
// tracks are not guessed when a table was meant to give them. A table that was found is taken as
// it is, and the steps for deriving one are skipped.
std::unique_ptr<OpticalDevice> OpticalImageDevice::Open(const QString& path)
{
    const bool raw = path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive);
    OpticalImageTable table;
    bool found = false;
    if (!OpticalImageTable::ReadBeside(path, &table, &found))
        return nullptr;
    auto device = std::make_unique<OpticalImageDevice>(path, raw, table);
    if (!device->m_file.isOpen())
        return nullptr;
    if (!found) {
        const qint64 bytes = ByteSize(device->m_file);
        if (!raw && bytes > 900LL * 1024 * 1024)
            device->m_table.profile = 0x10;   // larger than any CD: a DVD
        if (device->m_sectors == 0) {
            // An image without one whole sector is shown as a blank disc, with no tracks.
            device->m_table.discStatus = 0;
        } else {
            // An image added to session by session, with no table beside it,
            // shows its sessions as a disc's table of contents lists them.
            if (!raw)
                device->ChainSessions();
            OpticalImageTrack track;
            track.size = uint32_t(std::min<uint64_t>(device->m_sectors, 0xFFFFFFFFu));
            if (raw) {
                uint8_t frame[kRawSectorBytes];
                // Looks at sector 16, or at the last one of a shorter image.
                const uint64_t probe = std::min<uint64_t>(16, device->m_sectors - 1);
                if (device->ReadFrame(probe, frame))
                    track.mode = frame[15] == 2 ? 2 : frame[15] == 1 ? 1 : 0;
            }
            // The single track over the whole image is used when ChainSessions found no chain.
            if (device->m_table.tracks.isEmpty())
                device->m_table.tracks << track;
        }
    }
    return device;
}

// Turns the chained sessions of a 2048-byte image into tracks, one for each session. Without a
// chain it changes nothing, and Open then adds its single track.
void OpticalImageDevice::ChainSessions()
{
    const QList<IsoChainedSession> sessions = ReadIsoSessionChain(m_sectors, [this](uint64_t lba, uint8_t* out) {
        // Tested before the seek, as the walk may ask for a sector past the end of a cut image.
        return lba < m_sectors && m_file.seek(qint64(lba * kCookedSectorBytes))
               && m_file.read(reinterpret_cast<char*>(out), kCookedSectorBytes) == kCookedSectorBytes;
    });
    for (const IsoChainedSession& session : sessions) {
        OpticalImageTrack track;
        // Taken before the track is appended, so the first gets 1. Sessions starting at sectors 32
        // and 160 become track 1 of session 1 and track 2 of session 2.
        track.session = track.number = m_table.tracks.size() + 1;
        track.start = session.start;
        track.size = session.size;
        m_table.tracks << track;
    }
    // More sessions can be added to such an image.
    if (!sessions.isEmpty())
        m_table.discStatus = 1;
}

OpticalImageDevice::OpticalImageDevice(const QString& path, bool raw, OpticalImageTable table)
    : m_file(path), m_raw(raw), m_table(std::move(table))
{
    // A constructor cannot report a failed open, so Open tests isOpen afterwards. A partial sector
    // at the end is not counted: 10000 bytes hold four sectors of 2048.
    if (m_file.open(QIODevice::ReadOnly))
        m_sectors = uint64_t(ByteSize(m_file)) / (raw ? kRawSectorBytes : kCookedSectorBytes);
}

bool OpticalImageDevice::IsCD() const
{
    return m_table.profile >= 0x08 && m_table.profile <= 0x0A;
}

uint32_t OpticalImageDevice::BlockSize() const
{
    // A raw image has 2352-byte sectors whatever its profile says; the profile matters for
    // 2048-byte images.
    return m_raw || IsCD() ? kRawSectorBytes : kCookedSectorBytes;
}

// Gives one sector as a whole raw frame whichever form the image has, wrapping 2048-byte sectors
// as mode 1, so `out` must hold 2352 bytes. It serves READ CD and the mode probe in Open.
bool OpticalImageDevice::ReadFrame(uint64_t lba, uint8_t* out)
{
    if (lba >= m_sectors)
        return false;
    const uint32_t stride = m_raw ? kRawSectorBytes : kCookedSectorBytes;
    if (!m_file.seek(qint64(lba * stride)))
        return false;
    if (m_raw)
        return m_file.read(reinterpret_cast<char*>(out), kRawSectorBytes) == kRawSectorBytes;
    uint8_t user[kCookedSectorBytes];
    if (m_file.read(reinterpret_cast<char*>(user), kCookedSectorBytes) != kCookedSectorBytes)
        return false;
    WrapRawFrame(uint32_t(lba), 1, user, out);
    return true;
}

bool OpticalImageDevice::ReadBlocks(uint64_t lba, uint32_t count, uint8_t* out)
{
    // The sectors lie one after the other in the file: one read takes them
    // all, not one a sector.
    const uint32_t stride = m_raw ? kRawSectorBytes : kCookedSectorBytes;
    // Written as a subtraction after lba is known to be inside the image, so a huge lba or count
    // cannot overflow the test.
    if (lba >= m_sectors || count > m_sectors - lba || !m_file.seek(qint64(lba * stride)))
        return false;
    // Wrapped sectors go through a buffer of their own: sector i lies at i * 2048 there but
    // belongs at i * 2352 in `out`, and WrapRawFrame needs the two apart.
    const bool wrapped = !m_raw && IsCD();
    uint8_t* into = out;
    if (wrapped) {
        // The buffer grows and is kept for later reads, which spares an allocation per call; two
        // calls at once on one device would share it.
        if (m_cooked.size() < size_t(count) * kCookedSectorBytes)
            m_cooked.resize(size_t(count) * kCookedSectorBytes);
        into = m_cooked.data();
    }
    const qint64 bytes = qint64(count) * stride;
    if (m_file.read(reinterpret_cast<char*>(into), bytes) != bytes)
        return false;
    for (uint32_t i = 0; wrapped && i < count; ++i)
        WrapRawFrame(uint32_t(lba + i), 1, into + uint64_t(i) * kCookedSectorBytes, out + uint64_t(i) * kRawSectorBytes);
    return true;
}

// False for a raw image, whose sectors hold more than user data, and for a range past the end; the
// caller then falls back to whole sectors.
bool OpticalImageDevice::ReadUserData(uint64_t lba, uint32_t count, uint8_t* out)
{
    // The sectors of a cooked image are their user data, whatever frame a
    // read of whole sectors wraps them in.
    if (m_raw || lba >= m_sectors || count > m_sectors - lba)
        return false;
    // Read straight into `out`: the file's buffer would fill itself past the
    // sectors asked for, and the next read, elsewhere on the disc, would
    // throw that away.
    const size_t bytes = size_t(count) * kCookedSectorBytes;
    const off_t at = off_t(lba * kCookedSectorBytes);
    // pread may deliver less than asked, so the loop goes on from what has arrived. An interrupted
    // call is repeated, while reaching the end of the file early is a failure.
    for (size_t done = 0; done < bytes;) {
        const ssize_t got = ::pread(m_file.handle(), out + done, bytes - done, at + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// Treats `length` as a drive treats the allocation length: a longer reply is cut, a shorter one is
// followed by zeros, and both are Good.
int OpticalImageDevice::Reply(const QByteArray& reply, uint8_t* data, uint32_t length)
{
    std::memset(data, 0, length);
    std::memcpy(data, reply.constData(), std::min<size_t>(length, size_t(reply.size())));
    return Good;
}

// Fills fixed-format sense data with a sense key and an additional sense code. The caller may pass
// null when it does not want it.
int OpticalImageDevice::Refuse(uint8_t* sense, uint8_t key, uint8_t asc)
{
    if (sense) {
        std::memset(sense, 0, 18);
        sense[0] = 0x70;
        sense[2] = key;
        // Ten more bytes follow this one's eight, which makes the 18 bytes of sense.
        sense[7] = 10;
        sense[12] = asc;
    }
    return CheckCondition;
}

QByteArray OpticalImageDevice::DiscInformation() const
{
    QByteArray r(34, '\0');
    auto* p = reinterpret_cast<uint8_t*>(r.data());
    // The length leaves out its own two bytes: 34 - 2 = 32.
    MmcPut16(p, 32);
    const int sessions = m_table.tracks.isEmpty() ? 0 : m_table.tracks.last().session;
    const int lastState = m_table.discStatus == 0 ? 0 : 3;
    // The state of the last session sits in bits 2 and 3, the disc's status in bits 0 and 1:
    // status 1 gives 3 << 2 | 1 = 0x0D, a blank disc 0.
    p[2] = uint8_t((lastState << 2) | (m_table.discStatus & 3));
    p[3] = 1;
    p[4] = uint8_t(m_table.discStatus == 0 ? 1 : sessions);
    int firstInLast = 1, last = 0;
    for (const OpticalImageTrack& t : m_table.tracks) {
        if (t.session == sessions && (last == 0 || t.number < firstInLast))
            firstInLast = t.number;
        last = std::max(last, t.number);
    }
    p[5] = uint8_t(firstInLast);
    p[6] = uint8_t(std::max(last, 1));
    return r;
}

// Builds a table of contents with a 4-byte header and 8 bytes per entry. There must be at least
// one track, as last() needs one; Command refuses an empty disc before it calls this. `msf`
// chooses minute, second and frame addresses over sector numbers.
QByteArray OpticalImageDevice::Toc(bool msf, int format) const
{
    QByteArray r;
    auto address = [msf](uint32_t lba) {
        uint8_t a[4];
        if (msf)
            ToMsf(lba, a);
        else
            MmcPut32(a, lba);
        return QByteArray(reinterpret_cast<const char*>(a), 4);
    };
    // The high half is the ADR value 1; the bit 0x04 in the low half marks a data track.
    auto control = [](const OpticalImageTrack& t) { return char(t.mode == 0 ? 0x10 : 0x14); };
    const OpticalImageTrack& lastTrack = m_table.tracks.last();
    // Format 1 is the session information: one entry, for the first track of the last session.
    // Other format values get the full track list.
    if (format == 1) {
        r = QByteArray(4, '\0');
        r[2] = 1;
        r[3] = char(lastTrack.session);
        const OpticalImageTrack* first = &lastTrack;
        for (const OpticalImageTrack& t : m_table.tracks)
            if (t.session == lastTrack.session) {
                first = &t;
                break;
            }
        r += QByteArray(1, '\0') + QByteArray(1, control(*first)) + QByteArray(1, char(first->number))
             + QByteArray(1, '\0') + address(first->start);
    } else {
        r = QByteArray(4, '\0');
        r[2] = 1;
        r[3] = char(lastTrack.number);
        for (const OpticalImageTrack& t : m_table.tracks)
            r += QByteArray(1, '\0') + QByteArray(1, control(t)) + QByteArray(1, char(t.number))
                 + QByteArray(1, '\0') + address(t.start);
        // The lead-out follows as track 0xAA and starts right behind the last track, so a reader
        // can work out that track's length.
        r += QByteArray(1, '\0') + QByteArray(1, control(lastTrack)) + QByteArray(1, char(0xAA))
             + QByteArray(1, '\0') + address(lastTrack.start + lastTrack.size);
    }
    // Set last, once the size is known: two tracks and the lead-out make 4 + 3 * 8 = 28 bytes and
    // the length 26.
    MmcPut16(reinterpret_cast<uint8_t*>(r.data()), uint16_t(r.size() - 2));
    return r;
}

// Finds the track by its number (type 1), by session (type 2, the first track listed for it) or
// else by a sector it contains. An empty array means no track matched, and Command turns that into
// a refusal.
QByteArray OpticalImageDevice::TrackInformation(int type, uint32_t number) const
{
    const OpticalImageTrack* found = nullptr;
    for (const OpticalImageTrack& t : m_table.tracks) {
        const bool match = type == 1 ? uint32_t(t.number) == number
                         : type == 2 ? uint32_t(t.session) == number
                                     : number >= t.start && number < t.start + t.size;
        if (match) {
            found = &t;
            break;
        }
    }
    if (!found)
        return QByteArray();
    QByteArray r(48, '\0');
    auto* p = reinterpret_cast<uint8_t*>(r.data());
    MmcPut16(p, 46);
    p[2] = uint8_t(found->number);
    p[3] = uint8_t(found->session);
    p[5] = found->mode == 0 ? 0x00 : 0x04;
    p[6] = uint8_t(found->mode == 0 ? 0x0F : found->mode);
    p[7] = 0x02;                              // last recorded address valid
    MmcPut32(p + 8, found->start);
    MmcPut32(p + 24, found->size);
    // A lastRecorded of 0 stands for not given, and the track then counts as recorded to its end:
    // start 100 and size 50 give 149. A track without sectors gives its start.
    MmcPut32(p + 28, found->lastRecorded ? found->lastRecorded
                     : found->size        ? found->start + found->size - 1
                                          : found->start);
    return r;
}

// Answers the commands that a caller needs to examine and read a disc, and refuses the others with
// sense data as a drive would. InterfaceError is kept for arguments that could not be sent at all,
// such as null data with a length.
int OpticalImageDevice::Command(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense)
{
    if (!cdb || cdbLength < 6 || (!data && length))
        return InterfaceError;
    const bool empty = m_table.tracks.isEmpty() || m_table.discStatus == 0;
    switch (cdb[0]) {
    case 0x12: {   // INQUIRY
        QByteArray r(36, ' ');
        r[0] = 5;
        r[1] = char(0x80);
        r[2] = 5;
        r[3] = 2;
        // The bytes that follow this one: 36 - 5 = 31.
        r[4] = 31;
        r.replace(8, 8, "IMAGE   ");
        r.replace(16, 16, "Disc Image File ");
        r.replace(32, 4, "1.0 ");
        return Reply(r, data, length);
    }
    case 0x5A: {   // MODE SENSE(10): a capabilities page with nothing set
        QByteArray r(8 + 30, '\0');
        MmcPut16(reinterpret_cast<uint8_t*>(r.data()), uint16_t(r.size() - 2));
        r[8] = 0x2A;
        // The page length leaves out the page's first two bytes: 30 - 2 = 28.
        r[9] = 28;
        return Reply(r, data, length);
    }
    case 0x46: {   // GET CONFIGURATION: the header and the current profile
        QByteArray r(8, '\0');
        // Counts what follows the 4-byte length field, here the rest of the 8-byte header.
        MmcPut32(reinterpret_cast<uint8_t*>(r.data()), 4);
        MmcPut16(reinterpret_cast<uint8_t*>(r.data()) + 6, uint16_t(m_table.profile));
        return Reply(r, data, length);
    }
    case 0x51:     // READ DISC INFORMATION
        return Reply(DiscInformation(), data, length);
    case 0x43:     // READ TOC/PMA/ATIP
        // Key 5 with code 0x24 is an illegal request with an invalid field in the command block.
        if (empty)
            return Refuse(sense, 0x05, 0x24);
        return Reply(Toc((cdb[1] & 0x02) != 0, cdb[2] & 0x0F), data, length);
    case 0x52: {   // READ TRACK INFORMATION
        const QByteArray r = TrackInformation(cdb[1] & 3, MmcBig32(cdb + 2));
        if (r.isEmpty())
            return Refuse(sense, 0x05, 0x24);
        return Reply(r, data, length);
    }
    // The flags in byte 9 are not looked at: the reply consists of full 2352-byte frames whichever
    // parts were asked for.
    case 0xBE: {   // READ CD: whole raw frames
        if (cdbLength < 12)
            return InterfaceError;
        const uint32_t lba = MmcBig32(cdb + 2);
        const uint32_t count = (uint32_t(cdb[6]) << 16) | (uint32_t(cdb[7]) << 8) | cdb[8];
        // Multiplied in 64 bits, because a 24-bit count times 2352 can exceed 32 bits. The test
        // must come before the loop, which writes into `data` without further checks.
        if (uint64_t(count) * kRawSectorBytes > length)
            return Refuse(sense, 0x05, 0x24);
        for (uint32_t i = 0; i < count; ++i)
            if (!ReadFrame(uint64_t(lba) + i, data + uint64_t(i) * kRawSectorBytes))
                return Refuse(sense, 0x03, 0x11);
        return Good;
    }
    default:
        // Key 5 with code 0x20 says the operation code is not supported, so a caller can tell this
        // from a bad field.
        return Refuse(sense, 0x05, 0x20);
    }
}
