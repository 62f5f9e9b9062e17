#include "recovery/carving/SignatureCarver.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/DetectorTable.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/filetypes/SignatureListGeneration.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int kTypeNameUnits = 32;
constexpr int kProbeTypeNameUnits = 8;
constexpr unsigned char kOpenXmlType = 72;
constexpr unsigned char kZipType = 92;

enum RecoverFlag { Everything = 0, Documents = 1, Emails = 3, Photos = 4, Videos = 5, Audio = 6 };

bool SignatureAt(const tagAppendHdrFile* r, const unsigned char* sector, uint64_t from, uint64_t sectorBytes)
{
    const uint64_t length = r->bySignatureLen;
    if (length == 0 || length > sizeof r->bySignature || from + length > sectorBytes)
        return false;
    // Nearly every sector fails on the first byte: test it before the call.
    return sector[from] == r->bySignature[0] && std::memcmp(r->bySignature, sector + from, length) == 0;
}

// The first two bytes of the signatures each index holds: a sector whose
// bytes at that index's place are none of them needs no look-up there. An
// index holds only signatures at least as long as its key, so a key's first
// two bytes are its signature's. Each thread keeps its own table, rebuilt
// when the indexes are.
struct IndexFirstBytes
{
    enum Place { Offset0Long, Offset0Short, Offset4, Offset8, Places };

    bool MayMatch(Place place, const unsigned char* at) const
    {
        const unsigned pair = at[0] | unsigned(at[1]) << 8;
        return (pairs[place][pair / 64] >> (pair % 64)) & 1;
    }

    // Whether the first byte of a listed signature lies at its offset.
    bool MayMatchListed(const unsigned char* sector, uint64_t sectorBytes) const
    {
        for (const ListedFirstBytes& l : listed)
            if (l.offset < sectorBytes && l.bytes.test(sector[l.offset]))
                return true;
        return false;
    }

    static const IndexFirstBytes& Current()
    {
        thread_local IndexFirstBytes table;
        if (!table.known || table.generation != SignatureListGeneration())
            table.Rebuild();
        return table;
    }

private:
    void Rebuild()
    {
        for (std::vector<uint64_t>& p : pairs)
            p.assign(65536 / 64, 0);
        Note(Offset0Long, pApp.m_hashHeaderBy3Bytes);
        Note(Offset0Short, pApp.m_hashHeaderBy2Bytes);
        Note(Offset4, pApp.m_hashHeaderAtOffset4);
        Note(Offset8, pApp.m_hashHeaderAtOffset8);
        listed.clear();
        for (const tagAppendHdrFile* r = pApp.m_pSignatureListHead; r; r = r->pNext) {
            if (r->bySignatureLen == 0)
                continue;
            auto it = std::find_if(listed.begin(), listed.end(),
                                   [r](const ListedFirstBytes& l) { return l.offset == r->dwSignatureOffset; });
            if (it == listed.end())
                it = listed.insert(listed.end(), ListedFirstBytes{r->dwSignatureOffset, {}});
            it->bytes.set(r->bySignature[0]);
        }
        generation = SignatureListGeneration();
        known = true;
    }
    template <typename Index>
    void Note(Place place, const Index& index)
    {
        for (const tagAppendHdrFile* r : index) {
            const unsigned pair = r->bySignature[0] | unsigned(r->bySignature[1]) << 8;
            pairs[place][pair / 64] |= uint64_t(1) << (pair % 64);
        }
    }

    // The first bytes of the listed signatures, by their offset in the
    // sector: nearly every sector is compared with none of them.
    struct ListedFirstBytes
    {
        unsigned int offset = 0;
        std::bitset<256> bytes;
    };

    std::vector<uint64_t> pairs[Places];
    std::vector<ListedFirstBytes> listed;
    unsigned int generation = 0;
    bool known = false;
};

} // namespace

bool SignatureCarver::ValidateSignature(const unsigned char* sector)
{
    m_mapCandidateTypes.clear();
    const IndexFirstBytes& first = IndexFirstBytes::Current();
    const uint64_t bytes = SectorBytes();
    auto collect = [&](const auto& index, unsigned long key, uint64_t from) {
        if (key == 0)
            return;
        for (const tagAppendHdrFile* r : MultiValues(index, static_cast<typename std::decay_t<decltype(index)>::key_type>(key))) {
            if (SignatureAt(r, sector, from, bytes))
                m_mapCandidateTypes.insert(r->byTypeId, r->byTypeId);
        }
    };
    if (first.MayMatch(IndexFirstBytes::Offset0Long, sector))
        collect(pApp.m_hashHeaderBy3Bytes, sector[0] + 256ul * sector[1] + 65536ul * sector[2], 0);
    if (m_mapCandidateTypes.isEmpty() && first.MayMatch(IndexFirstBytes::Offset0Short, sector))
        collect(pApp.m_hashHeaderBy2Bytes, sector[0] + 256ul * sector[1], 0);
    if (first.MayMatch(IndexFirstBytes::Offset4, sector + 4))
        collect(pApp.m_hashHeaderAtOffset4,
                sector[4] + 256ul * sector[5] + 65536ul * sector[6] + 16777216ul * sector[7], 4);
    if (first.MayMatch(IndexFirstBytes::Offset8, sector + 8))
        collect(pApp.m_hashHeaderAtOffset8,
                sector[8] + 256ul * sector[9] + 65536ul * sector[10] + 16777216ul * sector[11], 8);
    if (m_mapCandidateTypes.isEmpty() && first.MayMatchListed(sector, bytes)) {
        for (const tagAppendHdrFile* r = pApp.m_pSignatureListHead; r; r = r->pNext) {
            if (SignatureAt(r, sector, r->dwSignatureOffset, bytes)) {
                m_mapCandidateTypes.insert(r->byTypeId, r->byTypeId);
                break;
            }
        }
    }
    return !m_mapCandidateTypes.isEmpty();
}

bool SignatureCarver::MayOpenFile(const unsigned char* sector) const
{
    const IndexFirstBytes& first = IndexFirstBytes::Current();
    return first.MayMatch(IndexFirstBytes::Offset0Long, sector) || first.MayMatch(IndexFirstBytes::Offset0Short, sector)
           || first.MayMatch(IndexFirstBytes::Offset4, sector + 4) || first.MayMatch(IndexFirstBytes::Offset8, sector + 8)
           || first.MayMatchListed(sector, SectorBytes());
}

bool SignatureCarver::IsSelectedFormat(char group, unsigned char typeId)
{
    const unsigned char* flags = pApp.m_bRecoverType;
    if (flags[Everything] != 0)
        return true;
    if ((group == 3 && flags[Videos] == 1) || (group == 5 && flags[Audio] == 1) || (group == 6 && flags[Photos] == 1)
        || (group == 2 && flags[Documents] == 1))
        return true;
    if (flags[Documents] != 1 && flags[Emails] != 1 && flags[Photos] != 1 && flags[Videos] != 1 && flags[Audio] != 1)
        return true;
    if (group == 1 && flags[Emails] == 1) {
        return typeId == 89 || (typeId >= 130 && typeId <= 149) || typeId == 164 || typeId == 210
               || typeId == 214;
    }
    return false;
}

bool SignatureCarver::IsExtensionForThumbnail(const QString& fileName)
{
    static const char* const extensions[] = {"NEF", "CRW", "CR2", "ORF", "SR2", "SRF", "K25", "KDC",
                                             "DCR", "RAF", "MRW", "PEF", "X3F", "JPEG", "JPG", "TIFF",
                                             "TIF", "ARW", "DNG", "ERF", "NRW", "MOS", "RAW"};
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Asked for every file a scan finds: the extension is compared where it
    // lies, without a copy of it.
    const QStringView extension = QStringView(fileName).mid(dot + 1);
    if (extension.size() < 3 || extension.size() > 4)
        return false;
    char upper[5] = {};
    for (int i = 0; i < extension.size(); ++i) {
        const char16_t unit = extension[i].unicode();
        // Beyond ASCII a letter may still turn into one of these in upper case.
        if (unit >= 0x80) {
            const QString upperText = extension.toString().toUpper();
            return std::any_of(std::begin(extensions), std::end(extensions),
                               [&upperText](const char* known) { return upperText == QLatin1String(known); });
        }
        upper[i] = static_cast<char>(unit >= 'a' && unit <= 'z' ? unit - 'a' + 'A' : unit);
    }
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&upper](const char* known) { return std::strcmp(upper, known) == 0; });
}

bool SignatureCarver::CompareFilesList(unsigned char* buffer, QChar* typeName, int passOn, void* context,
                                       tagNTDIR* record, long long sector, unsigned long, bool* exact)
{
    if (!pApp.m_pWorkHeaderHead)
        return false;
    if (record) {
        record->qwCreateDate = 0;
        record->qwCreateTime = 0;
        record->bTypeFlags &= static_cast<uint8_t>(~0x10);
        record->bCameraModel = 0;
    }
    pApp.m_strCarvingName.clear();
    pApp.m_bOfficeBinary = 0;
    pApp.m_bOfficeOpenXml = 0;
    if (m_decryptSector)
        m_decryptSector(buffer, sector);
    if (!ValidateSignature(buffer))
        return false;

    // The sector extension's own presence tests rebuild the map: walk a copy.
    QMultiMap<unsigned char, unsigned char> candidates = m_mapCandidateTypes;
    // Open XML writers other than Office leave the general-purpose flags at
    // 0 or 8, so only the plain ZIP signature matches their documents: the
    // Office detector gets each archive first and the ZIP detector measures
    // the archives without Office parts.
    if (candidates.contains(kZipType) && !candidates.contains(kOpenXmlType))
        candidates.insert(kOpenXmlType, kOpenXmlType);
    const tagAppendHdrFile* hit = nullptr;
    for (auto it = candidates.constBegin(); it != candidates.constEnd(); ++it) {
        const tagAppendHdrFile* signature = pApp.m_hashHeaderByTypeId.value(it.key(), nullptr);
        if (!signature)
            continue;
        if (!context)
            return true;
        if (!IsSelectedFormat(static_cast<char>(signature->byGroup), signature->byTypeId))
            continue;
        // A detector may write a size, previews or a name before it rejects
        // the file: each candidate starts from a clean record.
        if (record) {
            record->llFileSize = 0;
            if (record->pCarveExtra)
                *record->pCarveExtra = tagExtentInfo{};
        }
        pApp.m_strCarvingName.clear();
        if (Measure(*signature, record, sector, passOn, exact)) {
            SetRawHitKind(signature->byGroup);
            hit = signature;
            break;
        }
    }
    if (!hit || (record && record->llFileSize == 0))
        return false;
    WriteTypeName(*hit, typeName);
    pApp.m_strCarvingName = CarvedNameText::Sanitised(pApp.m_strCarvingName);
    return true;
}

bool SignatureCarver::Measure(const tagAppendHdrFile& signature, tagNTDIR* record, long long sector, int passOn,
                              bool* exact)
{
    if (!record || !m_pRawFileSys)
        return false;
    const DetectorCall call = DetectorFor(signature.byTypeId);
    bool pastSource = false;
    if (call && call(*m_pRawFileSys, record, pApp.m_strSourcePath, sector, signature, exact)) {
        // A size that runs past the end of the source is no size: the file
        // is grown to the next signature instead, and the search goes on
        // behind its first sector, so that the files behind it are found.
        if (m_pRawFileSys->SourceHolds(pApp.m_strSourcePath, sector, static_cast<uint64_t>(record->llFileSize)))
            return true;
        pastSource = true;
    } else if (!GrowsBySectors(signature.byTypeId)) {
        return false;
    }
    // What a detector left of a file it could not measure is no part of the grown one.
    record->llFileSize = 0;
    if (record->pCarveExtra)
        *record->pCarveExtra = tagExtentInfo{};
    pApp.m_strCarvingName.clear();
    const bool measured = m_extension == Extension::SizeLimit
                              ? m_pRawFileSys->HeaderWithoutExactSize(record, signature.dwMaxSizeKB)
                              : GrowBySectors(signature, record, sector, passOn, exact);
    if (pastSource && exact)
        *exact = false;
    return measured;
}

bool SignatureCarver::GrowBySectors(const tagAppendHdrFile& signature, tagNTDIR* record, long long sector,
                                    int passOn, bool* exact)
{
    if (exact)
        *exact = true;
    const uint64_t sectorBytes = SectorBytes();
    const uint64_t limit = uint64_t(signature.dwMaxSizeKB) * 1024u;
    std::vector<unsigned char> next(sectorBytes, 0);
    record->llFileSize = static_cast<int64_t>(sectorBytes);
    if (pApp.m_bStopProcess || sectorBytes >= limit)
        return true;
    const bool fromImage = m_bFromImage && m_extension == Extension::ImageOrDevice;
    for (long long at = sector + 1;; ++at) {
        std::fill(next.begin(), next.end(), 0);
        const int got = fromImage ? ReadFromFile(m_nSectorMultiplier, at, next.data(), 1)
                                  : _ReadDisk(m_nSectorMultiplier, pApp.m_strSourcePath, at, next.data(),
                                              static_cast<unsigned int>(sectorBytes), 0);
        // The end of the source ends the file: nothing lies beyond it to grow into.
        if (got == 0)
            break;
        if (got < 0) {
            // An unreadable sector counts as one without a new signature.
            ++pApp.m_nBadSectorCount;
            std::fill(next.begin(), next.end(), 0);
        } else {
            QChar scratch[260] = {};
            if (CompareFilesList(next.data(), scratch, passOn, nullptr, nullptr, 0, 0, nullptr))
                break;
        }
        record->llFileSize += static_cast<int64_t>(sectorBytes);
        if (pApp.m_bStopProcess || static_cast<uint64_t>(record->llFileSize) >= limit)
            break;
    }
    return true;
}

void SignatureCarver::SetRawHitKind(unsigned char group)
{
    switch (m_kindRule) {
    case KindRule::None:
        return;
    case KindRule::WholeDisk:
        m_nRawHitKind = group == 5 ? 2 : group == 3 ? 3 : 1;
        return;
    case KindRule::RawCategory:
        switch (group) {
        case 6: m_nRawHitKind = 1; return;
        case 5: m_nRawHitKind = 2; return;
        case 3: m_nRawHitKind = 3; return;
        case 2: m_nRawHitKind = 4; return;
        case 7: m_nRawHitKind = 5; return;
        case 1: m_nRawHitKind = 6; return;
        default: m_nRawHitKind = 7; return;
        }
    }
}

void SignatureCarver::SignatureSearch(RawHitList& hits, unsigned long cluster, long long sector,
                                      unsigned char* buffer, int passOn, bool* exact, unsigned long* size,
                                      long long clusterFirstSector, unsigned char* usedClusters,
                                      unsigned long long usedClustersSize)
{
    QChar typeName[260] = {};
    tagNTDIR record{};
    tagExtentInfo extra{};
    record.pCarveExtra = &extra;
    int measuring = 0;
    if (!CompareFilesList(buffer, typeName, passOn, &measuring, &record, sector, 0, exact))
        return;
    if (usedClusters && cluster < usedClustersSize)
        usedClusters[cluster] = 1;

    auto* node = new tagRawHit;
    node->llSize = record.llFileSize;
    node->dwSize = static_cast<uint32_t>(record.llFileSize);
    if (size)
        *size = static_cast<unsigned long>(record.llFileSize);
    node->qwCluster = cluster;
    node->dwCreateDate = static_cast<uint32_t>(record.qwCreateDate);
    node->dwCreateTime = static_cast<uint32_t>(record.qwCreateTime);
    std::memcpy(node->byCarveExtra, &extra, sizeof node->byCarveExtra);
    node->bCameraModelKnown = (record.bTypeFlags & 0x10) ? 1 : 0;
    node->bCameraModel = record.bCameraModel;
    node->wSectorInCluster = static_cast<uint16_t>(sector - clusterFirstSector);

    const int units = std::min(NameUnits(typeName), kProbeTypeNameUnits);
    for (int i = 0; i < units; ++i)
        node->szTypeName[i] = typeName[i].unicode();
    if (!pApp.m_strCarvingName.isEmpty()) {
        QString& carved = pApp.m_strCarvingName;
        carved.replace(QLatin1Char('\\'), QLatin1Char('-'));
        carved.replace(QLatin1Char('/'), QLatin1Char('-'));
        carved.replace(QLatin1Char(':'), QLatin1Char('-'));
        const QString longName = carved + QLatin1Char('.') + QString(typeName, units);
        node->pLongName = new char16_t[static_cast<size_t>(longName.size()) + 1];
        std::memcpy(node->pLongName, longName.utf16(), sizeof(char16_t) * static_cast<size_t>(longName.size()));
        node->pLongName[longName.size()] = 0;
    }
    hits.Append(node);
}

void WriteTypeName(const tagAppendHdrFile& signature, QChar* typeName)
{
    for (int i = 0; i < 4; ++i)
        typeName[i] = QChar(0);
    const QByteArray text(signature.szExtension, static_cast<int>(strnlen(signature.szExtension, sizeof signature.szExtension)));
    auto put = [typeName](const char* name) {
        for (int i = 0; name[i]; ++i)
            typeName[i] = QLatin1Char(name[i]);
    };
    if (text == "Office") {
        const bool binary = pApp.m_bOfficeBinary != 0;
        if (binary || pApp.m_bOfficeOpenXml != 0) {
            if (pApp.m_bOfficeWord)
                put(binary ? "DOC" : "DOCX");
            if (pApp.m_bOfficeExcel)
                put(binary ? "XLS" : "XLSX");
            if (pApp.m_bOfficePowerPoint)
                put(binary ? "PPT" : "PPTX");
        }
    } else {
        // A text that lists the type's extensions ("JPEG, JPG", "WMV, ASF")
        // names the file by its first: a carved file's name must not end in
        // a list.
        const int listed = text.indexOf(',');
        const int units = listed > 0 ? listed : text.size();
        for (int i = 0; i < units && i < kTypeNameUnits; ++i)
            typeName[i] = QLatin1Char(text[i]);
    }
}

int NameUnits(const QChar* name)
{
    int units = 0;
    while (units < 255 && !name[units].isNull())
        ++units;
    return units;
}
