// An audio disc (a raw image with its cue sheet, the sound made by ffmpeg),
// read as a disc image and as a drive of the machine whose device node is a
// fake: the scan lists its tracks with their lengths, and each track saves as
// an AIFF file that ffprobe times as the track and ffmpeg decodes to the
// track's own samples.
#include "OpticalHarness.h"
#include "SavingHarness.h"

#include "platform/optical/DriveNode.h"
#include "platform/optical/LinuxOpticalDevice.h"
#include "platform/optical/OpticalDevice.h"
#include "platform/optical/OpticalImageDevice.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <linux/cdrom.h>
#include <scsi/sg.h>

#include <gtest/gtest.h>

namespace {

// Standard output alone is returned and the exit status is not looked at. A program that does not
// start gives an empty array, which then fails the caller's comparison. The wait ends after two
// minutes.
QByteArray Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return process.readAllStandardOutput();
}

// A drive node holding the audio disc: SCSI commands are answered from the
// image, the kernel's CD-ROM requests from its tracks. Like a drive that
// reads pressed discs only, it knows no READ TRACK INFORMATION, and it
// leaves audio frames to the kernel's audio read.
class AudioDriveNode : public DriveNode
{
public:
    // The node owns the image it opens but only borrows the counter, so the counter must outlive
    // each device built on the node.
    AudioDriveNode(const QString& image, int* audioReads)
        : m_image(OpticalImageDevice::Open(image)), m_audioReads(audioReads)
    {
    }

    // Follows the system call's convention: 0 when the request was carried out, -1 with errno set
    // when it was not. A SCSI command that the drive refuses still returns 0, with the refusal in
    // the header's status.
    int Ioctl(unsigned long request, void* argument) override
    {
        // The cast relies on Open having made an image device. An image that did not open stays
        // null through the cast, and then every request fails.
        const auto* image = static_cast<OpticalImageDevice*>(m_image.get());
        if (!image)
            return Fail();
        const QList<OpticalImageTrack>& tracks = image->Table().tracks;
        switch (request) {
        case SG_IO: {
            auto* io = static_cast<sg_io_hdr_t*>(argument);
            const uint8_t* cdb = io->cmdp;
            // Bytes 2 to 5 of the command hold the start block, high byte first. That block alone
            // decides whether a 0xBE read counts as audio.
            const bool audioFrames = cdb[0] == 0xBE && IsAudio(tracks, MmcBig32(cdb + 2));
            if (cdb[0] == 0x52 || audioFrames) {
                // The refusal is a check condition on a request that itself succeeds, so the
                // caller sees a drive that declines the command rather than a broken connection.
                // The sense buffer is left as it was.
                io->status = OpticalDevice::CheckCondition;
                return 0;
            }
            const int status = m_image->Command(cdb, io->cmd_len, static_cast<uint8_t*>(io->dxferp), io->dxfer_len,
                                                static_cast<uint8_t*>(io->sbp));
            // An interface error is no SCSI status, so it becomes a failed request instead of
            // being put in the header.
            if (status == OpticalDevice::InterfaceError)
                return Fail();
            io->status = uint8_t(status);
            return 0;
        }
        case CDROMREADTOCHDR: {
            auto* header = static_cast<cdrom_tochdr*>(argument);
            // Tracks are numbered from 1 without gaps, so the last number is also the count, and
            // track n is found at index n - 1 below.
            header->cdth_trk0 = 1;
            header->cdth_trk1 = uint8_t(tracks.size());
            return 0;
        }
        case CDROMREADTOCENTRY: {
            auto* entry = static_cast<cdrom_tocentry*>(argument);
            if (entry->cdte_format != CDROM_LBA)
                return Fail();
            // The lead-out has to be handled before the range check, because its number, 0xAA,
            // lies above any real track number and would be refused there. Its address is the
            // first frame after the last track: 150 + 75 = 225 for the audio disc.
            if (entry->cdte_track == CDROM_LEADOUT) {
                entry->cdte_addr.lba = int(tracks.last().start + tracks.last().size);
                entry->cdte_ctrl = 0;
                return 0;
            }
            if (entry->cdte_track < 1 || entry->cdte_track > tracks.size())
                return Fail();
            const OpticalImageTrack& t = tracks[entry->cdte_track - 1];
            entry->cdte_addr.lba = int(t.start);
            // Mode 0 means audio throughout this class. Any other mode sets the data bit, by which
            // a reader of the table tells the two kinds apart.
            entry->cdte_ctrl = t.mode == 0 ? 0 : CDROM_DATA_TRACK;
            return 0;
        }
        case CDROMREADAUDIO: {
            auto* read = static_cast<cdrom_read_audio*>(argument);
            // One request may ask for 1 to 75 frames, at most one second of sound, and must start
            // inside an audio track. Larger reads have to be split by the caller.
            if (read->addr_format != CDROM_LBA || read->nframes < 1 || read->nframes > 75
                || !IsAudio(tracks, uint32_t(read->addr.lba)))
                return Fail();
            // Counted once the request is accepted, whatever its number of frames, so the total
            // says that this path was used and not how much was read.
            ++*m_audioReads;
            return m_image->ReadBlocks(uint64_t(read->addr.lba), uint32_t(read->nframes), read->buf) ? 0 : Fail();
        }
        default:
            return Fail();
        }
    }

    long long ReadAt(void*, size_t, uint64_t) override { return Fail(); }   // CDs are read by frames

private:
    // Returns -1 for both the int and the long long callers, and sets errno as a failing system
    // call would.
    static int Fail()
    {
        errno = EIO;
        return -1;
    }
    // The end of a track is exclusive, so on the audio disc frame 149 belongs to the first track
    // and frame 150 to the second. A block outside the tracks is not audio: a 0xBE read there goes
    // on to the image, while an audio read fails.
    static bool IsAudio(const QList<OpticalImageTrack>& tracks, uint32_t lba)
    {
        for (const OpticalImageTrack& t : tracks)
            if (lba >= t.start && lba < t.start + t.size)
                return t.mode == 0;
        return false;
    }

    std::unique_ptr<OpticalDevice> m_image;
    int* m_audioReads;
};

// The parameter chooses the source: false reads the disc image directly, true goes through the
// fake device node.
class AudioDisc : public ::testing::TestWithParam<bool>
{
protected:
    // The scan and the saver work from these globals, so they are set before each test rather than
    // left as an earlier one had them.
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 1;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bFileFilterMode = 0;
        pApp.m_pCurrentDrive = nullptr;
    }
    void TearDown() override
    {
        // Closing comes first, while the counter that an open node may point to still exists. The
        // zero marks that no descriptor is open.
        OpticalDevices::Close(pApp.m_nCDDescriptor);
        pApp.m_nCDDescriptor = 0;
        // The factory set by a test captures the fixture, so it must be gone before the fixture is
        // destroyed.
        OpticalDevices::Override(kNode, nullptr);
        // This pointed into the harness, a local of the test body that no longer exists by now.
        pApp.m_pCDFileSys = nullptr;
        pApp.m_bCDMode = 0;
    }

    const QString kNode = QStringLiteral("/dev/sr70");
    // Each test gets a new fixture, so the count starts from zero and covers that test alone.
    int audioReads = 0;
};

} // namespace

// Only the way the drive is obtained depends on the parameter. The expectations after that are the
// same for both sources, apart from the count of audio reads.
TEST_P(AudioDisc, ListsItsTracksThatSaveAsAiffFiles)
{
    const QString image = OpticalImage(QStringLiteral("audio.bin"));
    const QByteArray imageHash = FileHash(image);
    OpticalHarness harness;
    _CD_DRIVE_RECORD* drive = nullptr;
    if (GetParam()) {
        // The factory builds a new device with its own opened image at each call, while all of
        // them add to the one counter in the fixture.
        OpticalDevices::Override(kNode, [this, image] {
            return std::make_unique<LinuxOpticalDevice>(std::make_unique<AudioDriveNode>(image, &audioReads));
        });
        harness.info->TestDevice(QStringLiteral("disk72"), kNode);
        drive = harness.info->m_pSelectedDrive = harness.info->m_pDriveHead;
    } else {
        drive = harness.Probe(image);
    }
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->bVolumeKind, 1);
    EXPECT_EQ(drive->dwBlankMedia, 0);
    ASSERT_NE(drive->pSessions, nullptr);
    EXPECT_STREQ(drive->pSessions->szFileSystemName, "CDDA");
    EXPECT_STREQ(drive->szModeText, "Audio Mode");

    const QList<OpticalItem> items = harness.Scan();
    // The saver reaches the disc through this pointer, but the harness keeps ownership and so has
    // to live until the run is over.
    pApp.m_pCDFileSys = harness.reader.get();
    QStringList listed;
    // Each entry becomes path, attributes in hexadecimal, size and start, so one comparison covers
    // all four as well as the order and number of entries.
    for (const OpticalItem& item : items)
        listed << QStringLiteral("%1:%2:%3:%4")
                      .arg(item.path)
                      .arg(item.record->bAttributes, 0, 16)
                      .arg(item.size)
                      .arg(item.start);
    // Track sizes are in bytes and starts in frames: 75 frames of 2352 bytes make 176,400, so the
    // second track reads "Session 1/Track 2:40:176400:150".
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Session 1:10:%1:0").arg(226),
                                   QStringLiteral("Session 1/Track 1:40:%1:0").arg(150 * 2352),
                                   QStringLiteral("Session 1/Track 2:40:%1:150").arg(75 * 2352)}));

    // The drive is open for the saver's reads, as the drive page leaves it.
    pApp.m_nCDDescriptor = OpticalDevices::Open(QString::fromUtf8(drive->szDevicePath));
    ASSERT_GT(pApp.m_nCDDescriptor, 0);
    // The session folder is marked along with its tracks. The items give read-only access to the
    // records, hence the cast.
    for (const OpticalItem& item : items)
        const_cast<tagNTDIR*>(item.record)->bTreeCheck = 2;
    const QTemporaryDir destination;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);

    struct Track
    {
        const char* name;
        const char* duration;
        const char* samples;
    };
    // At 75 frames a second, 150 frames last 2 seconds and 75 frames last 1.
    const Track tracks[] = {{"Track 1", "2.000000", "audio-1.raw"}, {"Track 2", "1.000000", "audio-2.raw"}};
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.name);
        const QString saved = destination.path() + QStringLiteral("/#Root/Session 1/") + QString::fromLatin1(t.name)
                              + QStringLiteral(".aiff");
        const QByteArray probe = Output(QStringLiteral("ffprobe"),
                                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                         QStringLiteral("stream=codec_name,channels,sample_rate,duration"),
                                         QStringLiteral("-of"), QStringLiteral("default=nw=1"), saved});
        EXPECT_TRUE(probe.contains("codec_name=pcm_s16be")) << probe.constData();
        EXPECT_TRUE(probe.contains("channels=2")) << probe.constData();
        EXPECT_TRUE(probe.contains("sample_rate=44100")) << probe.constData();
        EXPECT_TRUE(probe.contains(QByteArray("duration=") + t.duration)) << probe.constData();
        // AIFF holds the samples high byte first and the raw files low byte first. Decoding to
        // s16le brings both to the same order, so a swapped byte order in the saved file would
        // show as a difference.
        const QByteArray decoded = Output(QStringLiteral("ffmpeg"),
                                          {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                                           saved, QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
        EXPECT_TRUE(decoded == FileBytes(OpticalImage(QString::fromLatin1(t.samples)))) << decoded.size();
    }
    if (GetParam()) {
        EXPECT_GT(audioReads, 0) << "audio frames are read through the kernel's audio read";
    }
    EXPECT_EQ(FileHash(image), imageHash);
}

INSTANTIATE_TEST_SUITE_P(ImageAndDrive, AudioDisc, ::testing::Bool());

// A mixed disc made here: genisoimage's data track as raw mode 1 frames and
// two audio tracks of ffmpeg's sound behind it, with its cue sheet. The data
// track's file system and the audio tracks are listed side by side in the
// disc's session; a data file saves with its bytes and each audio track as
// an AIFF file of its own samples.
TEST_P(AudioDisc, MixedDiscListsItsAudioTracksBesideTheDataTrack)
{
    const QTemporaryDir temp;
    const QString data = WrapImage(OpticalImage(QStringLiteral("plain.iso")), 1, temp.path());
    ASSERT_FALSE(data.isEmpty());
    const QString image = temp.path() + QStringLiteral("/mixed.bin");
    // The cue sheet written below names mixed.bin, so the wrapped image has to carry that name.
    ASSERT_TRUE(QFile::rename(data, image));
    // The data track's length in frames is also the first audio frame, so it must be measured
    // before the sound is appended.
    const uint32_t second = uint32_t(QFileInfo(image).size() / 2352);
    {
        // Both files are closed at the end of this block, which puts their buffered bytes on disk
        // before the image is hashed and probed.
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(FileBytes(OpticalImage(QStringLiteral("audio-1.raw"))));
        file.write(FileBytes(OpticalImage(QStringLiteral("audio-2.raw"))));
        QFile cue(temp.path() + QStringLiteral("/mixed.cue"));
        ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
        // Turns a frame number into minutes, seconds and frames, with 4500 frames to the minute.
        // For 5000 this gives 1 minute, 66 % 60 = 6 seconds and 50 frames, written 01:06:50.
        auto msf = [](uint32_t lba) {
            return QStringLiteral("%1:%2:%3").arg(lba / 4500, 2, 10, QLatin1Char('0')).arg(lba / 75 % 60, 2, 10, QLatin1Char('0')).arg(lba % 75, 2, 10, QLatin1Char('0'));
        };
        // The third track's index assumes that audio-1.raw is exactly 150 frames long. With
        // another length the cut between the two tracks would fall in the wrong place.
        cue.write(QStringLiteral("FILE \"mixed.bin\" BINARY\n"
                                 "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                 "  TRACK 02 AUDIO\n    INDEX 01 %1\n"
                                 "  TRACK 03 AUDIO\n    INDEX 01 %2\n")
                      .arg(msf(second), msf(second + 150))
                      .toLatin1());
    }
    const QByteArray imageHash = FileHash(image);

    OpticalHarness harness;
    _CD_DRIVE_RECORD* drive = nullptr;
    if (GetParam()) {
        // With this disc the node answers in both ways: a 0xBE read starting in the data track is
        // passed to the image, and one starting in the sound is refused.
        OpticalDevices::Override(kNode, [this, image] {
            return std::make_unique<LinuxOpticalDevice>(std::make_unique<AudioDriveNode>(image, &audioReads));
        });
        harness.info->TestDevice(QStringLiteral("disk72"), kNode);
        drive = harness.info->m_pSelectedDrive = harness.info->m_pDriveHead;
    } else {
        drive = harness.Probe(image);
    }
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->bVolumeKind, 3);
    ASSERT_NE(drive->pSessions, nullptr);
    EXPECT_EQ(drive->pSessions->bTrackCount, 3);
    EXPECT_EQ(drive->pSessions->bFirstAudioTrack, 2);
    EXPECT_EQ(drive->pSessions->bLastAudioTrack, 3);

    const QList<OpticalItem> items = harness.Scan();
    pApp.m_pCDFileSys = harness.reader.get();
    QStringList tracks;
    int dataFiles = 0;
    for (const OpticalItem& item : items) {
        if (item.path.startsWith(QLatin1String("Session 1/Track 1/CDROM (ISO 9660)/")) && !item.folder)
            ++dataFiles;
        // A single slash picks out the direct children of the session, leaving out the session
        // itself and everything inside the data track.
        if (item.path.count(QLatin1Char('/')) == 1)
            tracks << QStringLiteral("%1:%2:%3:%4")
                          .arg(item.path)
                          .arg(item.record->bAttributes, 0, 16)
                          .arg(item.size)
                          .arg(item.start);
    }
    // The data track is listed as a folder with its size in frames, whereas the audio tracks are
    // files sized in bytes.
    EXPECT_EQ(tracks, (QStringList{QStringLiteral("Session 1/Track 1:10:%1:0").arg(second),
                                   QStringLiteral("Session 1/Track 2:40:%1:%2").arg(150 * 2352).arg(second),
                                   QStringLiteral("Session 1/Track 3:40:%1:%2").arg(75 * 2352).arg(second + 150)}));
    EXPECT_GT(dataFiles, 40);

    pApp.m_nCDDescriptor = OpticalDevices::Open(QString::fromUtf8(drive->szDevicePath));
    ASSERT_GT(pApp.m_nCDDescriptor, 0);
    for (const OpticalItem& item : items)
        const_cast<tagNTDIR*>(item.record)->bTreeCheck = 2;
    const QTemporaryDir destination;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    const QString session = destination.path() + QStringLiteral("/#Root/Session 1/");
    EXPECT_TRUE(FileBytes(session + QStringLiteral("Track 1/CDROM (ISO 9660)/BIG.BIN")) == FileBytes(OpticalImage(QStringLiteral("tree/big.bin"))));
    const char* const samples[] = {"audio-1.raw", "audio-2.raw"};
    // Track 1 is the data track, so sample file i belongs to track i + 2.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(samples[i]);
        const QByteArray decoded = Output(QStringLiteral("ffmpeg"),
                                          {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                                           session + QStringLiteral("Track %1.aiff").arg(i + 2), QStringLiteral("-f"),
                                           QStringLiteral("s16le"), QStringLiteral("-")});
        EXPECT_TRUE(decoded == FileBytes(OpticalImage(QString::fromLatin1(samples[i])))) << decoded.size();
    }
    EXPECT_EQ(FileHash(image), imageHash);
}
