#pragma once

#include "recovery/carving/tagRawHit.h"

#include <QChar>
#include <QMultiMap>
#include <QString>

#include <functional>

class RawFileSys;
struct tagNTDIR;
struct tagAppendHdrFile;

// The carving decision that every scanning engine makes for a sector: which
// signature records match it, which of those the user wants, and how long
// the file that starts there is. Each engine owns one carver and sets what
// differs between the engines: its detector object, sector size, source kind,
// the kind of a hit for its Raw Data tree and the route of the sector
// extension.
class SignatureCarver
{
public:
    // How a hit's signature group becomes the engine's raw-hit kind.
    enum class KindRule {
        None,          // the engine keeps no kind
        WholeDisk,     // FAT: 2 audio, 3 video, 1 anything else
        RawCategory,   // T2/Apple silicon: the seven raw categories
    };
    // How types 236 to 255 are sized.
    enum class Extension {
        ImageOrDevice, // grown sector by sector from the image file or the device
        DeviceOnly,    // grown sector by sector, always read from the device
        SizeLimit,     // the record's size limit, no exact extent (APFS)
    };

    QMultiMap<unsigned char, unsigned char> m_mapCandidateTypes;
    RawFileSys* m_pRawFileSys = nullptr;
    unsigned int m_nSectorMultiplier = 1;
    bool m_bFromImage = false;
    unsigned char m_nRawHitKind = 0;
    KindRule m_kindRule = KindRule::None;
    Extension m_extension = Extension::ImageOrDevice;
    // Decrypts the first 512 bytes of a sector in place before the lookup
    // (encrypted APFS volumes); empty for every other engine.
    std::function<void(unsigned char* sector, long long sectorNumber)> m_decryptSector;

    unsigned int SectorBytes() const { return (m_nSectorMultiplier == 0 ? 1 : m_nSectorMultiplier) * 512u; }

    // Fills the candidate map with the type ids of the records matching the sector.
    bool ValidateSignature(const unsigned char* sector);
    // Whether any signature's first bytes lie in the sector where it would
    // start: false when ValidateSignature finds no record there. Only reads
    // the sector, and only the bytes those places hold; safe on any thread
    // while the signature indexes stay as they are.
    bool MayOpenFile(const unsigned char* sector) const;
    // Whether the recover-type flags admit a record of this group and type id.
    static bool IsSelectedFormat(char group, unsigned char typeId);
    // Whether a name ends in one of the photo and camera-RAW extensions.
    static bool IsExtensionForThumbnail(const QString& fileName);

    // One sector: true when a file of a known type starts there. A null
    // `context` asks only whether any signature matches (presence test). On a
    // measured hit the record holds the size, `typeName` the type name and
    // pApp's carving name text the detector's name, made safe for a file name.
    bool CompareFilesList(unsigned char* buffer, QChar* typeName, int passOn, void* context, tagNTDIR* record,
                          long long sector, unsigned long unused, bool* exact);

    // The per-cluster probe of the deep scans: carves the sector and appends a
    // raw-hit node to `hits`. `clusterFirstSector` places the sector in its
    // cluster; `usedClusters` (may be null) gets the cluster marked.
    void SignatureSearch(RawHitList& hits, unsigned long cluster, long long sector, unsigned char* buffer,
                         int passOn, bool* exact, unsigned long* size, long long clusterFirstSector,
                         unsigned char* usedClusters = nullptr, unsigned long long usedClustersSize = 0);

private:
    bool Measure(const tagAppendHdrFile& signature, tagNTDIR* record, long long sector, int passOn, bool* exact);
    bool GrowBySectors(const tagAppendHdrFile& signature, tagNTDIR* record, long long sector, int passOn,
                       bool* exact);
    void SetRawHitKind(unsigned char group);
};

// Writes the type name of a hit's record into a zero-filled buffer of more than 32 units.
void WriteTypeName(const tagAppendHdrFile& signature, QChar* typeName);
// Units of a zero-terminated name before its first zero, at most 255.
int NameUnits(const QChar* name);
