#pragma once

#include "platform/optical/OpticalDevice.h"

#include <QFile>
#include <QList>
#include <QString>

#include <vector>

// One track of a disc image's session table.
struct OpticalImageTrack
{
    int session = 1;
    int number = 1;
    uint32_t start = 0;
    uint32_t size = 0;
    int mode = 1;          // 1 mode 1, 2 mode 2, 0 audio
    uint32_t lastRecorded = 0;   // the last written sector of an open track; 0: the track's last
};

// The layout of a disc image: its profile, disc state and tracks.
struct OpticalImageTable
{
    int profile = 0x08;    // MMC current profile
    int discStatus = 2;    // 0 empty, 1 appendable, 2 finalised
    QList<OpticalImageTrack> tracks;

    // Reads "<image>.toc" beside the image when there is one. Lines:
    //   profile <hex>      status <0..2>
    //   track <session> <start> <size> <1|2|audio> [<last recorded sector>]
    // A raw .bin image without one may have a cue sheet, "<name>.cue".
    // Returns false when the file exists but cannot be used.
    static bool ReadBeside(const QString& image, OpticalImageTable* table, bool* found);

    // A cue sheet of one raw image of `sectors` 2352-byte frames named
    // `imageName`: its TRACK (AUDIO, MODE1/2352, MODE2/2352), INDEX 01 and
    // REM SESSION lines. False for a sheet that names other files, other
    // sector kinds or gaps that are not in the image, or does not fit it.
    static bool ReadCueSheet(const QByteArray& sheet, const QString& imageName, uint64_t sectors,
                             OpticalImageTable* table);
};

// A disc image answering as a drive: the MMC queries come from its session
// table (when it has none, the sessions of an image added to session by
// session, else one data session over the whole image), sectors
// from the file. A cooked image on a CD profile is read as raw mode-1 frames,
// as a drive reading a CD raw would give them.
class OpticalImageDevice : public OpticalDevice
{
public:
    static std::unique_ptr<OpticalDevice> Open(const QString& path);
    OpticalImageDevice(const QString& path, bool raw, OpticalImageTable table);

    int Command(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense) override;
    uint32_t BlockSize() const override;
    bool ReadBlocks(uint64_t lba, uint32_t count, uint8_t* out) override;
    bool ReadUserData(uint64_t lba, uint32_t count, uint8_t* out) override;

    const OpticalImageTable& Table() const { return m_table; }

private:
    bool IsCD() const;
    int Reply(const QByteArray& reply, uint8_t* data, uint32_t length);
    int Refuse(uint8_t* sense, uint8_t key, uint8_t asc);
    QByteArray Toc(bool msf, int format) const;
    QByteArray TrackInformation(int type, uint32_t number) const;
    QByteArray DiscInformation() const;
    bool ReadFrame(uint64_t lba, uint8_t* out);
    // Without a table: the sessions an image added to session by session holds.
    void ChainSessions();

    QFile m_file;
    bool m_raw;                 // the file holds 2352-byte frames
    uint64_t m_sectors = 0;
    OpticalImageTable m_table;
    std::vector<uint8_t> m_cooked;   // the user data of a group read, before it is wrapped
};

// Wraps 2048 bytes of user data into a raw 2352-byte frame of mode 1 or of
// mode 2 form 1 (sync, header, subheader; EDC and ECC left zero).
void WrapRawFrame(uint32_t lba, int mode, const uint8_t* user, uint8_t* frame);
