#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// The size detectors of signature carving. A carving core matches a sector
// against the signature records and asks the detector of the matched type
// whether a file of that format really starts there and how long it is.
//
// Contract shared by every detector: `record` is the candidate tagNTDIR whose
// pCarveExtra points to a zeroed 16-byte tagExtentInfo; `sourcePath` is the
// device or image to read; `startSector` (units of the multiplier x 512 bytes)
// holds the file's byte 0. On success the detector has written llFileSize and
// may have written the extent record and the carving name text of pApp.
class RawFileSys : public QObject
{
    Q_OBJECT
public:
    RawFileSys();
    ~RawFileSys() override;

    // Clears the carving name text and the carving state flags of pApp.
    void Initialize();
    void SetPhysicalSectorSize(unsigned int multiplier, bool decrypt);

    unsigned int SectorMultiplier() const { return m_nSectorMultiplier; }
    bool DecryptRead() const { return m_bDecryptRead != 0; }

    // Whether the source holds the last byte of `end` bytes from the start
    // sector: a size read from a file that runs past the source is no size.
    // False only where that byte lies past the end of the source.
    bool SourceHolds(const QString& sourcePath, long long startSector, uint64_t end) const;

    // Types without a detector: the record's size limit is the size.
    bool HeaderWithoutExactSize(void* record, unsigned long maxKiB);

    bool JPEG(void* record, QString sourcePath, long long startSector, bool* exact);
    bool BMP(void* record, QString sourcePath, long long startSector);
    bool PNG(void* record, QString sourcePath, long long startSector);
    bool GIF(void* record, QString sourcePath, long long startSector);
    bool Tiff(void* record, QString sourcePath, long long startSector);
    bool Minolta(void* record, QString sourcePath, long long startSector);

    // Camera-RAW files.
    bool Nikon(void* record, QString sourcePath, long long startSector);
    bool NRW(void* record, QString sourcePath, long long startSector);
    bool CanonCRW(void* record, QString sourcePath, long long startSector);
    bool CannonCR2(void* record, QString sourcePath, long long startSector);
    bool Olympus(void* record, QString sourcePath, long long startSector);
    bool Sony(void* record, QString sourcePath, long long startSector);
    bool SRF(void* record, QString sourcePath, long long startSector);
    bool ARW(void* record, QString sourcePath, long long startSector);
    bool Kodak(void* record, QString sourcePath, long long startSector, unsigned char kind);
    bool KDCIntel(void* record, QString sourcePath, long long startSector);
    bool FUJI(void* record, QString sourcePath, long long startSector);
    bool Pantax(void* record, QString sourcePath, long long startSector);
    bool Sigma(void* record, QString sourcePath, long long startSector);
    bool DNG(void* record, QString sourcePath, long long startSector);
    bool RAW_FORMAT(void* record, QString sourcePath, long long startSector, bool* exact);
    bool MOSFileSize(void* record, QString sourcePath, long long startSector);
    bool EPSON(void* record, QString sourcePath, long long startSector);
    bool MEF(void* record, QString sourcePath, long long startSector);

    // JPEG 2000 and DV streams.
    bool JP2(void* record, QString sourcePath, long long startSector);
    bool DV(void* record, QString sourcePath, long long startSector, bool* exact);

    // Archives.
    // An archive whose sizes can't be read (encrypted headers) is taken up
    // to the record's limit of `maxKiB`.
    bool RAR(void* record, QString sourcePath, long long startSector, long long maxKiB);
    bool HQX(void* record, QString sourcePath, long long startSector);
    bool Zip(void* record, QString sourcePath, long long startSector, long long maxKiB, bool* exact);
    bool SIT(void* record, QString sourcePath, long long startSector);
    // Tape archives, walked member by member to their end blocks.
    bool TAR(void* record, QString sourcePath, long long startSector, bool* exact);
    // 7-Zip archives and bzip2 streams; one whose end can't be found is
    // taken up to the record's limit of `maxKiB`.
    bool SevenZip(void* record, QString sourcePath, long long startSector, unsigned long maxKiB, bool* exact);
    bool BZip2(void* record, QString sourcePath, long long startSector, unsigned long maxKiB, bool* exact);
    // SQLite databases, by the page size and count of their header; false
    // for one whose header does not keep the count.
    bool SQLite(void* record, QString sourcePath, long long startSector, bool* exact);

    // Documents, mail and small containers.
    bool SCPT(void* record, QString sourcePath, long long startSector);
    bool CWK(void* record, QString sourcePath, long long startSector);
    bool SWF(void* record, QString sourcePath, long long startSector);
    bool QBB(void* record, QString sourcePath, long long startSector);
    bool FLV(void* record, QString sourcePath, long long startSector);
    bool NBP(void* record, QString sourcePath, long long startSector);
    bool GetEMLXFileSize(void* record, QString sourcePath, long long startSector);
    bool GetFileMakerSize(void* record, QString sourcePath, long long startSector, char kind);
    bool HTML(void* record, QString sourcePath, long long startSector);
    bool QBW(void* record, QString sourcePath, long long startSector);
    bool AdobeFlash(void* record, QString sourcePath, long long startSector);

    // Chunk-structured sound and video.
    bool GetWAVFileSize(void* record, QString sourcePath, long long startSector);
    bool GetAVIFileSize(void* record, QString sourcePath, long long startSector, bool* exact);
    bool GetAIFFFileSize(void* record, QString sourcePath, long long startSector, bool* exact);
    bool GetRPSFileSize(void* record, QString sourcePath, long long startSector);
    bool GetAUFileSize(void* record, QString sourcePath, long long startSector, unsigned long maxKiB);
    bool GetMIDIFileSize(void* record, QString sourcePath, long long startSector, bool* exact);

    // QuickTime and the MPEG-4 family.
    bool GetMOVFileSize(void* record, QString sourcePath, long long startSector, bool* exact);
    bool GetMP4FileSize(void* record, QString sourcePath, long long startSector, char kind);
    bool Get3G2FileSize(void* record, QString sourcePath, long long startSector, char kind);

    // Ogg, ASF and video containers.
    bool GetOGGFileSize(void* record, QString sourcePath, long long startSector, bool* exact);
    bool GetASF_WMV_WMAFileSize(void* record, QString sourcePath, long long startSector, char kind);
    bool MKVFileSize(void* record, QString sourcePath, long long startSector, unsigned long maxKiB);
    bool DIVxFileSize(void* record, QString sourcePath, long long startSector);
    bool GetOGMFileSize(void* record, QString sourcePath, long long startSector);
    bool MXF(void* record, QString sourcePath, long long startSector, bool* exact);

    // PDF and the Illustrator documents that are PDF files.
    bool PDF(void* record, QString sourcePath, long long startSector);
    bool AIVersion9PDF(void* record, QString sourcePath, long long startSector);

    // Office compound files and Open XML archives.
    bool MSOffice2004(void* record, QString sourcePath, long long startSector);
    bool MSOffice2008(void* record, QString sourcePath, long long startSector, bool* exact);
    // The end estimate, in bytes, from the allocation entries at a byte
    // offset of a compound file whose sectors are `sectorBytes` long.
    uint64_t SizeJumpOffset(QString sourcePath, long long startSector, uint64_t offset, uint64_t sectorBytes);
    // Whether the root entry stands at the directory offset with an
    // application stream behind it; sets the part flags.
    bool RootVerification(QString sourcePath, long long startSector, uint64_t directory, uint64_t limit);

    // Photoshop and InDesign documents.
    bool PSD(void* record, QString sourcePath, long long startSector, bool* exact);
    bool INDD(void* record, QString sourcePath, long long startSector, bool* exact);

    // MPEG audio: MP3 files and bare frame streams.
    bool MP3(void* record, QString sourcePath, long long startSector, bool* exact);
    bool GetMp3Size(void* record, QString sourcePath, long long startSector, bool* exact);

    // Calendar, photo thumbnail cache and mail database.
    bool iCal(void* record, QString sourcePath, long long startSector);
    bool iPhoto(void* record, QString sourcePath, long long startSector);
    bool Entourage(void* record, QString sourcePath, long long startSector);

    // MPEG streams: program and video streams, DVD video objects, transport
    // streams of 192- and 188-byte packets, ADTS.
    bool MPEG(void* record, QString sourcePath, long long startSector, bool* exact);
    bool GetVOBFileSize(void* record, QString sourcePath, long long startSector, bool* exact);
    bool MTSFileSize(void* record, QString sourcePath, long long startSector, bool* exact);
    bool AAC(void* record, QString sourcePath, long long startSector, bool* exact);

    // Encapsulated PostScript and PostScript Illustrator documents.
    bool EPS_AI(void* record, QString sourcePath, long long startSector);
    bool Adobe_AI(void* record, QString sourcePath, long long startSector);
    // Names the file by its "%%Title:" or "%%CreationDate:" comment from
    // `offset` on; true when either was found.
    bool GetEPSMACFileName(QString sourcePath, long long startSector, long long offset);
    // The end of a PostScript body from `offset`: behind its "%%EOF".
    uint64_t GetAI_EPSFileSize(uint64_t offset, QString sourcePath, long long startSector);

    // RealMedia, RealAudio, camcorder index files and PICT pictures.
    bool RealMedia(void* record, QString sourcePath, long long startSector);
    bool RAFileSize(void* record, QString sourcePath, long long startSector);
    bool MOI(void* record, QString sourcePath, long long startSector);
    bool PCTFileSize(void* record, QString sourcePath, long long startSector);

    // PostScript files and layout documents.
    bool PostScript2(void* record, QString sourcePath, long long startSector);
    bool PostScript(void* record, QString sourcePath, long long startSector);
    bool CoralDraw(void* record, QString sourcePath, long long startSector);
    bool PageMaker(void* record, QString sourcePath, long long startSector);
    bool QuarkEPS(void* record, QString sourcePath, long long startSector);

    // FreeHand drawings.
    bool FreeHand3(void* record, QString sourcePath, long long startSector);
    bool FreeHand5(void* record, QString sourcePath, long long startSector);
    bool FreeHand7(void* record, QString sourcePath, long long startSector);
    bool FreeHand8(void* record, QString sourcePath, long long startSector);
    bool FreeHand9(void* record, QString sourcePath, long long startSector);
    bool FreeHand11(void* record, QString sourcePath, long long startSector);

    // Databases, CAD drawings, Paint Shop Pro images and iTunes libraries.
    bool LotusNotes(void* record, QString sourcePath, long long startSector);
    bool VWX(void* record, QString sourcePath, long long startSector);
    bool MCD(void* record, QString sourcePath, long long startSector);
    bool PSPFileSize(void* record, QString sourcePath, long long startSector);
    bool iTunesLibrary(void* record, QString sourcePath, long long startSector);

    // Music notation and audio projects.
    bool ENCORE(void* record, QString sourcePath, long long startSector);
    bool MUS(void* record, QString sourcePath, long long startSector);
    bool PTF(void* record, QString sourcePath, long long startSector);
    bool SIB(void* record, QString sourcePath, long long startSector);

    // QuarkXPress documents of the older and the later layout.
    bool QXDMotorola(void* record, QString sourcePath, long long startSector);
    bool QXDIntel(void* record, QString sourcePath, long long startSector);
    bool QXPMotorola(void* record, QString sourcePath, long long startSector);
    bool QXPIntel(void* record, QString sourcePath, long long startSector);

    // Seconds as H:MM:SS for the name texts of timed media; empty for 0.
    static QString DisplayString(int seconds);

private:
    unsigned int m_nSectorMultiplier = 1;
    unsigned char m_bDecryptRead = 0;
    // The size PDF measured on behalf of AIVersion9PDF.
    uint64_t m_qwPdfSize = 0;
};

// A multi-byte value of the source in its format's byte order: as stored when
// the data's order (bigEndianData 1) equals the host's, else byte-swapped.
uint32_t GetDwordValue(const unsigned char* p, unsigned char bigEndianData);
int16_t GetWordValue(const unsigned char* p, unsigned char bigEndianData);
