/*
 * Turns the records of file-system tree leaves into a chain of in-memory objects, one for each
 * name an object is met under. FillEntries checks a leaf's record locations and passes records by
 * type to the handlers, which find each other's work through m_hashTempByOid. An inode and a
 * directory entry may come in either order, and an extent with no known file leaves a placeholder
 * for either to take over, but an attribute needs its object's record already there. After the
 * leaves, FillExtentsOfCloneData lends extents to clones and KeepAttributesOfFile hands attributes
 * to the found file's record.
 */
#include "recovery/filesystems/apfs/QAPFS.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/apfs/ApfsAttributes.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/ApfsExtentLists.h"
#include "recovery/filesystems/apfs/ApfsKeyValues.h"
#include "recovery/filetypes/MultiHash.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using namespace ApfsIds;

constexpr int kTypeAttribute = 4;
constexpr int kTypeSiblingLink = 5;
constexpr int kTypeDataStream = 6;
constexpr int kTypeCryptoState = 7;
constexpr int kTypeDirRecord = 9;
constexpr uint16_t kSizeValid = 4;
// Room for 260 bytes or units and a closing zero.
constexpr int kNameBuffer = 261;
// Extended-attribute flags, and the attribute of a compressed file.
constexpr uint16_t kAttributeStream = 1;
constexpr uint16_t kAttributeEmbedded = 2;
// The explicit length takes in the literal's NUL (17 letters and 1), because the length stored in
// an attribute key counts it too.
constexpr std::string_view kDecmpfsName("com.apple.decmpfs", 18);
// The attribute in which a symbolic link keeps the path it leads to.
constexpr std::string_view kSymlinkName("com.apple.fs.symlink", 21);

// True when the attribute key names `name` (its NUL included).
bool AttributeNamed(const unsigned char* key, uint16_t keyLength, std::string_view name)
{
    // A key is the 8-byte id word, a 2-byte name length, then the name: for the 18 bytes of
    // kDecmpfsName it must have at least 28 bytes.
    return keyLength >= 10 + name.size() && LoadLE16(key + 8) == name.size()
           && memcmp(key + 10, name.data(), name.size()) == 0;
}

// File type bits of an inode's mode, as a directory record's type.
uint16_t KindOfMode(uint16_t mode)
{
    // The type is in the top four bits: mode 0100644 is 0x81A4, which gives 8, a file. Types
    // without a constant here keep their number, so they still compare equal to a directory
    // record's type.
    switch (mode >> 12) {
    case 8:
        return kFile;
    case 4:
        return kFolder;
    case 10:
        return kLink;
    default:
        return static_cast<uint16_t>(mode >> 12);
    }
}

// A record's name of at most `count` UTF-8 bytes, up to its first zero
// byte. A name of ASCII alone, as nearly all are, is widened into the
// object's own units and looked at where it lies: two names of every file
// went through the decoder and a heap block each. The view is valid as long
// as the object, and is never kept beyond it.
class NameFrom
{
public:
    NameFrom(const unsigned char* bytes, int count)
    {
        // Leaves the last byte of `buffer` zero, so fromUtf8 finds an end even when the name has
        // none. A negative count passes through: the loop does not run and the view is empty.
        if (count > kNameBuffer - 1)
            count = kNameBuffer - 1;
        int units = 0;
        for (; units < count && bytes[units] != 0; ++units) {
            // The first byte beyond ASCII drops the units widened so far and decodes the name
            // again from its start, since a multi-byte character cannot be widened byte by byte.
            if (bytes[units] >= 0x80) {
                char buffer[kNameBuffer] = {};
                memcpy(buffer, bytes, static_cast<size_t>(count));
                m_text = QString::fromUtf8(buffer);
                m_view = m_text;
                return;
            }
            m_units[units] = bytes[units];
        }
        m_view = QStringView(m_units, units);
    }
    // A copy's m_view would still point into the units of the object it was copied from.
    NameFrom(const NameFrom&) = delete;
    NameFrom& operator=(const NameFrom&) = delete;

    QStringView View() const { return m_view; }

private:
    char16_t m_units[kNameBuffer];
    QString m_text;   // a name beyond ASCII
    QStringView m_view;
};

// Parent, id and name must all agree, so a user's folder that happens to be called "root" still
// gets a record.
bool IsReservedFolder(long long parent, long long id, QStringView name)
{
    return parent == 1 && ((id == 3 && name == QLatin1String("private-dir")) || (id == 2 && name == QLatin1String("root")));
}


// Whether the record carries `name`, compared where it lies: met once per
// record of a volume, a copy of the kept name each time cost an allocation.
bool SameName(const _APFSTempList* r, QStringView name)
{
    // A record without a name matches an empty name alone.
    if (!r->pName)
        return name.isEmpty();
    if (!QAPFS::NameKeptAsIs(r))
        return QStringView(QAPFS::RecordName(r)) == name;
    // The lengths are compared first, so memcmp stays within both names. The match is exact: names
    // that differ in case are different names.
    return r->wNameLength == name.size()
           && memcmp(r->pName, name.data(), static_cast<size_t>(r->wNameLength) * sizeof(char16_t)) == 0;
}

} // namespace

// Gives a record its name once: a later call leaves an existing name alone, and an empty name is
// ignored so that a later record can still supply one. The length is set only when the store
// returned memory, so a null pName goes with length 0.
void QAPFS::SetName(_APFSTempList* r, QStringView name)
{
    if (r->pName || name.isEmpty())
        return;
    const auto units = name.size();
    // The store follows wKind, which must therefore be set before the name.
    ApfsNameStore& names = r->wKind == kFile || r->wKind == kLink ? m_fileNames : m_folderNames;
    r->pName = names.Take(reinterpret_cast<const char16_t*>(name.data()), static_cast<size_t>(units));
    if (r->pName)
        r->wNameLength = static_cast<uint16_t>(units);
}

// Returns the name to wherever it came from. The stores are asked about the pointer itself instead
// of relying on wKind, and a name that neither owns is freed as a heap block. With pName cleared,
// SetName can name the record again.
void QAPFS::DropName(_APFSTempList* r)
{
    if (m_fileNames.Owns(r->pName))
        m_fileNames.GiveBack(r->pName);
    else if (m_folderNames.Owns(r->pName))
        m_folderNames.GiveBack(r->pName);
    else
        free(r->pName);
    r->pName = nullptr;
    r->wNameLength = 0;
}

// Creates a named record, chains it and makes it findable by object id. Several records may share
// one id, as the names of a hard-linked file do. Each call also counts one name under the parent;
// code that fills in a placeholder has to do that count itself. Returns null, with nothing
// changed, when memory runs out.
_APFSTempList* QAPFS::NewTempRecord(long long oid, long long parent, uint16_t kind, QStringView name)
{
    auto* r = static_cast<_APFSTempList*>(calloc(1, m_nTempRecordBytes));
    if (!r)
        return nullptr;
    AppendListRecord(m_pTempHead, m_pTempTail, r);
    r->llId = m_nNextId;
    m_nNextId += m_nIdStep;
    r->llObjectId = oid;
    r->llParent = parent;
    r->wKind = kind;
    SetName(r, name);
    MultiInsert(m_hashTempByOid, oid, r);
    ++m_hashNamesUnder[parent];
    return r;
}

// Appends an extent in the order of arrival, neither sorted nor checked for repeats;
// SortedExtentCopy does both later. Without memory the extent is left out.
void QAPFS::AddExtent(_APFSTempList* record, uint64_t block, uint64_t lengthAndFlags, uint64_t offset)
{
    auto* extent = static_cast<_APFSFileExtent*>(calloc(1, sizeof(_APFSFileExtent)));
    if (!extent)
        return;
    extent->qwLogicalOffset = offset;
    extent->qwLengthAndFlags = lengthAndFlags;
    extent->qwPhysicalBlock = block;
    if (m_bFusion) {
        // On a Fusion container byte address 2^62 marks the second device. In blocks of 4096 bytes
        // (2^12) that is bit 62 - 12 = 50: block 2^50 + 7 becomes block 7 of device 2, while block
        // 7 stays block 7 of device 1.
        const uint32_t bit = 62 - log2(static_cast<uint32_t>(m_nBlockSize));
        const uint64_t tier = 1ull << bit;
        extent->bDevice = (block & tier) ? 2 : 1;
        extent->qwPhysicalBlock = block & ~tier;
    }
    // Walking the links rather than the nodes lets an empty chain and a filled one end in the same
    // assignment.
    _APFSFileExtent** end = &record->pExtents;
    while (*end)
        end = &(*end)->pNext;
    *end = extent;
}

// Sends the records of one leaf to their handlers. The current kind and child count start afresh
// for each leaf, and the leaf's transaction id is kept for HandleInode, which uses it to tell
// newer folder records from older ones.
void QAPFS::FillEntries(const unsigned char* block, _KeyValueLocation* locations)
{
    if (!block || !locations || pApp.m_bStopProcess)
        return;
    m_nCurrentKind = 0;
    m_nCurrentChildCount = 0;
    m_llLeafXid = static_cast<long long>(LoadLE64(block + 16));
    for (const _KeyValueLocation* l = locations; l; l = l->pNext) {
        // The ends are held in 32 bits, so an offset of 0xFFF0 with length 0x20 gives 0x10010 and
        // fails the block-size test instead of wrapping to 0x10.
        const uint32_t keyEnd = static_cast<uint32_t>(l->wKeyOffset) + l->wKeyLength;
        const uint32_t valueEnd = static_cast<uint32_t>(l->wValueOffset) + l->wValueLength;
        if (l->wKeyLength >= 8 && keyEnd <= m_nBlockSize && valueEnd <= m_nBlockSize) {
            const unsigned char* key = block + l->wKeyOffset;
            const unsigned char* value = block + l->wValueOffset;
            const uint64_t word = LoadLE64(key);
            const long long oid = static_cast<long long>(word & kOidMask);
            const int type = static_cast<int>(word >> 60);
            // kOidMask keeps bits 0 to 55 and the type is bits 60 to 63. A key with something in
            // bits 56 to 59 is skipped, as masking would turn its id into that of another object.
            // A word of 0x3000000000000010 is type 3, object 16.
            const bool clean = ((word >> 56) & 0xF) == 0;
            if (clean) {
                switch (type) {
                case kTypeInode:
                    HandleInode(key, value, l->wValueLength, oid);
                    break;
                case kTypeAttribute:
                    HandleAttribute(key, l->wKeyLength, value, l->wValueLength, oid);
                    break;
                case kTypeExtent:
                    // HandleExtent reads 16 bytes of key and of value without looking at the
                    // lengths, so they are checked here.
                    if (l->wKeyLength >= 16 && l->wValueLength >= 16)
                        HandleExtent(key, value, oid);
                    break;
                case kTypeDirRecord:
                    HandleDirectoryRecord(key, l->wKeyLength, value, l->wValueLength);
                    break;
                case kTypeSiblingLink:
                case kTypeDataStream:
                case kTypeCryptoState:
                default:
                    break;
                }
            }
        }
        // Stopping is noticed between records, so a record once begun is handled to its end.
        if (pApp.m_bStopProcess)
            break;
    }
}

// Takes an inode's times, size and name. A known record with the same kind, parent and name is
// updated, a placeholder of the same kind is filled in, and otherwise a new record is made. An
// inode whose name cannot be read gives at most its private id.
void QAPFS::HandleInode(const unsigned char* key, const unsigned char* value, uint16_t valueLength, long long oid)
{
    Q_UNUSED(key);
    // The fixed fields take 92 bytes and the header of the extended fields 4 more.
    if (valueLength < 96)
        return;
    const long long parent = static_cast<long long>(LoadLE64(value));
    const long long privateId = static_cast<long long>(LoadLE64(value + 8));
    // A private id other than the object's own names the object that holds its data, as with a
    // clone; FillExtentsOfCloneData looks it up after the leaves are read.
    if (privateId != oid)
        MultiInsert(m_hashPrivateId, oid, privateId);

    bool sizeValid = false;
    uint64_t size = 0;
    uint16_t flagsWord = 0;
    if (LoadLE16(value + 50) == kSizeValid) {
        sizeValid = true;
        flagsWord = kSizeValid;
        size = LoadLE64(value + 84);
    }

    // Extended fields: a data stream then a name, or a name first.
    const uint32_t fields = LoadLE16(value + 92);
    // Each extended field has a 4-byte descriptor (type, flags, 2-byte size), and the fields' data
    // follows the last descriptor in the same order.
    const uint32_t dataStart = 96 + 4 * fields;
    bool streamFirst = false;
    uint32_t nameSize = 0;
    uint32_t streamSize = 0;
    uint32_t nameAt = dataStart;
    // The descriptor words are little-endian: 0x2008 is type 8, a data stream, and 0x0204 is type
    // 4, a name. Field data is padded to 8 bytes, so with two fields and a 40-byte stream the data
    // starts at 104 and the name at 144.
    if (fields >= 2 && 104 <= valueLength && LoadLE16(value + 96) == 0x2008 && LoadLE16(value + 100) == 0x0204) {
        streamFirst = true;
        nameSize = LoadLE16(value + 102);
        streamSize = LoadLE16(value + 98);
        nameAt = dataStart + ((streamSize + 7) & ~7u);
    } else if (fields >= 1 && 100 <= valueLength) {
        nameSize = LoadLE16(value + 98);
    } else {
        return;
    }
    // A name of 1 to 261 bytes (with its NUL) that lies within the value.
    if (static_cast<uint16_t>(nameSize - 1) > 260 || nameAt + nameSize > valueLength)
        return;
    // The stored size counts the NUL. A size of 0 wraps to 65535 in the test above and is refused;
    // a size of 1 gives an empty name.
    const NameFrom decoded(value + nameAt, static_cast<int>(nameSize) - 1);
    const QStringView name = decoded.View();
    const long long created = static_cast<long long>(LoadLE64(value + 16));
    const long long modified = static_cast<long long>(LoadLE64(value + 24));

    const uint16_t kind = KindOfMode(LoadLE16(value + 80));
    if (pApp.m_bDeepScan)
        m_childCounts.Inode(oid);
    if (kind == kFolder) {
        m_nCurrentChildCount = static_cast<long long>(LoadLE64(value + 56));
        // The deep scan meets every version of the folder's record: the
        // newest states how many entries it has now.
        if (pApp.m_bDeepScan)
            m_childCounts.Stated(oid, m_llLeafXid, static_cast<int32_t>(LoadLE32(value + 56)));
        if (IsReservedFolder(parent, oid, name)) {
            // HandleExtent reads the current kind when it counts file records, so it is noted even
            // for a folder that gets no record.
            m_nCurrentKind = kFolder;
            return;
        }
    }
    m_nCurrentKind = kind;

    bool streamSizeFound = false;
    if (kind == kFile && !sizeValid) {
        // With the name first, the stream follows the padded name: "a.txt" takes 6 bytes with its
        // NUL, padded to 8, so with two fields the stream is at 104 + 8 = 112. Its first 8 bytes
        // are the size.
        const uint32_t streamAt = streamFirst ? dataStart : dataStart + ((nameSize + 7) & ~7u);
        if (streamAt + 8 <= valueLength) {
            const long long stream = static_cast<long long>(LoadLE64(value + streamAt));
            const long long blockBytes = static_cast<long long>(m_nBlockSize);
            // A damaged block count gives no limit rather than an overflow.
            const long long containerBytes = blockBytes > 0 && m_nContainerBlocks > 0
                                                     && m_nContainerBlocks <= LLONG_MAX / blockBytes
                                                 ? blockBytes * m_nContainerBlocks
                                                 : LLONG_MAX;
            // A size that is negative or not below the container's own is taken as damage and
            // ignored.
            if (stream >= 0 && stream < containerBytes) {
                size = static_cast<uint64_t>(stream);
                streamSizeFound = true;
            }
        }
    }
    // Keeps a true size of 0 apart from no size found, in which case a known record's size is left
    // as it is.
    const bool takeSize = sizeValid || streamSizeFound;

    // Fills a known record from this inode. An existing name stays, and wFlags is written only
    // with a valid uncompressed size, so a copy of the inode without one does not clear it.
    auto updateFrom = [&](_APFSTempList* target) {
        if (!target)
            return;
        SetName(target, name);
        target->llCreateTime = created;
        target->llModifyTime = modified;
        if (target->wKind == kFile)
            target->bInodeRead = 1;
        if (target->wKind == kFile && takeSize) {
            target->qwSize = size;
            if (sizeValid)
                target->wFlags = flagsWord;
        }
    };

    // A named record must match in kind, parent and name, or a second hard link would overwrite
    // the first. A placeholder has neither parent nor name yet, so its kind is enough.
    for (_APFSTempList* known : ValuesOf(m_hashTempByOid, oid)) {
        if (!known)
            continue;
        if (!known->bPlaceholder) {
            if (known->wKind == kind && known->llParent == parent && SameName(known, name)) {
                known->llChildCount = m_nCurrentChildCount;
                updateFrom(known);
                return;
            }
        } else if (known->wKind == kind) {
            known->llParent = parent;
            known->bPlaceholder = 0;
            known->llChildCount = m_nCurrentChildCount;
            // The placeholder was made without a parent, so its name is counted under one only
            // now.
            ++m_hashNamesUnder[parent];
            updateFrom(known);
            return;
        }
    }
    _APFSTempList* r = NewTempRecord(oid, parent, kind, name);
    if (!r)
        return;
    r->llCreateTime = created;
    r->llModifyTime = modified;
    r->llChildCount = m_nCurrentChildCount;
    if (kind == kFile) {
        r->qwSize = takeSize ? size : 0;
        r->wFlags = flagsWord;
        r->bInodeRead = 1;
    }
}

// Records a name in a folder. The key's id is the parent's and the object's own id is in the
// value, the reverse of an inode record. Times and size stay zero in a new record until the inode
// is met.
void QAPFS::HandleDirectoryRecord(const unsigned char* key, uint16_t keyLength, const unsigned char* value,
                                  uint16_t valueLength)
{
    // The key holds the id word and the hashed length word before the name; the value is read up
    // to its type at bytes 16 and 17.
    if (keyLength < 12 || valueLength < 18)
        return;
    const long long parent = static_cast<long long>(LoadLE64(key) & kOidMask);
    // The name's length (with its NUL) is in the low bits of the hashed length word.
    int count = static_cast<int>(LoadLE32(key + 8) & 0x3FF) - 1;
    if (count > keyLength - 12)
        count = keyLength - 12;
    const NameFrom decoded(key + 12, count);
    const QStringView name = decoded.View();
    const long long id = static_cast<long long>(LoadLE64(value));
    const uint16_t kind = LoadLE16(value + 16) & 0xF;
    m_nCurrentKind = kind;
    if (pApp.m_bDeepScan)
        m_childCounts.Met(parent, LoadLE32(key + 8), id);
    if (kind == kFolder && IsReservedFolder(parent, id, name))
        return;

    // The same matching as in HandleInode, so whichever of the two records comes second finds the
    // record made by the first.
    for (_APFSTempList* known : ValuesOf(m_hashTempByOid, id)) {
        if (!known)
            continue;
        if (!known->bPlaceholder) {
            if (known->wKind == kind && known->llParent == parent && SameName(known, name)) {
                SetName(known, name);
                return;
            }
        } else if (known->wKind == kind) {
            known->llParent = parent;
            known->bPlaceholder = 0;
            SetName(known, name);
            ++m_hashNamesUnder[parent];
            return;
        }
    }
    // Placeholders are counted, if at all, in HandleExtent, so one that is filled in above is not
    // counted again here.
    if (NewTempRecord(id, parent, kind, name) && kind == kFile)
        ++m_nFileRecords;
}

// Attaches an extent to the file that owns the stream. If HandleAttribute has tied the stream to a
// compressed file, the extent goes to that file, whose chain then holds the attribute's data
// rather than plain contents.
void QAPFS::HandleExtent(const unsigned char* key, const unsigned char* value, long long streamId)
{
    const uint64_t offset = LoadLE64(key + 8);
    const uint64_t lengthAndFlags = LoadLE64(value);
    const uint64_t block = LoadLE64(value + 8);
    long long owner = streamId;
    bool attributeExtent = false;
    const long long adopter = m_hashStreamOwner.value(streamId, 0);
    if (adopter != 0) {
        owner = adopter;
        attributeExtent = true;
    }
    for (_APFSTempList* known : ValuesOf(m_hashTempByOid, owner)) {
        if (!known || known->wKind != kFile)
            continue;
        // An extent redirected from an attribute is accepted only for a file marked as compressed;
        // in another file it would pass for the file's contents.
        if (!attributeExtent || (known->bAttributeAdopted && known->wFlags == kSizeValid))
            AddExtent(known, block, lengthAndFlags, offset);
        // The first file record with this id takes the extent; further names of the same object
        // are not given a copy.
        return;
    }
    // No file is known yet, so the extent waits in a placeholder. NewTempRecord is not used
    // because it would count a name under a parent that is still unknown. An attribute's stream
    // that was not redirected stays here under its own id, where KeepAttributesOfFile finds it.
    auto* r = static_cast<_APFSTempList*>(calloc(1, m_nTempRecordBytes));
    if (!r)
        return;
    AppendListRecord(m_pTempHead, m_pTempTail, r);
    r->llId = m_nNextId;
    m_nNextId += m_nIdStep;
    r->bPlaceholder = 1;
    r->llObjectId = owner;
    r->wKind = kFile;
    if (m_nCurrentKind == kFile)
        ++m_nFileRecords;
    AddExtent(r, block, lengthAndFlags, offset);
    MultiInsert(m_hashTempByOid, owner, r);
}

// Attributes go to the first record with the object's id and are dropped if there is none. Keys
// sort by object, then by type, so an object's inode (3) comes ahead of its attributes (4).
void QAPFS::HandleAttribute(const unsigned char* key, uint16_t keyLength, const unsigned char* value,
                            uint16_t valueLength, long long oid)
{
    if (valueLength < 12)
        return;
    const uint16_t flags = LoadLE16(value);
    const uint16_t dataLength = LoadLE16(value + 2);
    for (_APFSTempList* known : ValuesOf(m_hashTempByOid, oid)) {
        if (!known)
            continue;
        _APFSTempList* target = known;
        if (target->wKind == kLink) {
            KeepLinkTarget(target, key, keyLength, value, valueLength);
            return;
        }
        if (target->wKind != kFile)
            return;
        KeepAttribute(oid, target->wFlags == kSizeValid, key, keyLength, value, valueLength);
        // What follows concerns compressed files alone, recognised by the valid uncompressed size
        // that HandleInode noted.
        if (target->wFlags != kSizeValid)
            return;
        // Only an attribute kept in a data stream names one: the bytes of an
        // attribute kept in the record are no stream id.
        const long long stream = static_cast<long long>(LoadLE64(value + 4));
        // The first stream met is adopted, and the entry in m_hashStreamOwner is what makes
        // HandleExtent redirect the extents that follow.
        if ((flags & kAttributeStream) && !target->bAttributeAdopted && stream != 0) {
            target->llAttributeStream = stream;
            target->bAttributeAdopted = 1;
            MultiInsert(m_hashStreamOwner, stream, oid);
        }
        // The compression header (and the data of a small file) that the
        // savers decode the file's bytes with.
        if (AttributeNamed(key, keyLength, kDecmpfsName) && (flags & kAttributeEmbedded) && !target->pDecmpfs
            && dataLength >= 16 && 4u + dataLength <= valueLength) {
            // The compression header alone is 16 bytes, hence the least length above. The length
            // is set only after the copy, so a failed allocation leaves both fields empty.
            target->pDecmpfs = static_cast<unsigned char*>(malloc(dataLength));
            if (target->pDecmpfs) {
                memcpy(target->pDecmpfs, value + 4, dataLength);
                target->wDecmpfsLength = dataLength;
            }
        }
        return;
    }
}

// Gathers an attribute under the object's id until KeepAttributesOfFile takes the set. Embedded
// data is copied out of the leaf; for a stream just its id and size are noted, as its extents are
// separate records.
void QAPFS::KeepAttribute(long long oid, bool compressed, const unsigned char* key, uint16_t keyLength,
                          const unsigned char* value, uint16_t valueLength)
{
    // The length counts the NUL, so 2 is the shortest real name. strnlen keeps the scan within
    // that length even if the NUL is absent.
    const uint16_t nameBytes = LoadLE16(key + 8);
    if (nameBytes < 2 || 10u + nameBytes > keyLength)
        return;
    const QByteArray name(reinterpret_cast<const char*>(key + 10), static_cast<int>(strnlen(
                                                                        reinterpret_cast<const char*>(key + 10), nameBytes)));
    // The file system's own attributes are read through the extents record;
    // a compressed file's resource fork holds its compressed bytes.
    if (name.isEmpty() || name + '\0' == QByteArray(kDecmpfsName.data(), static_cast<int>(kDecmpfsName.size()))
        || name + '\0' == QByteArray(kSymlinkName.data(), static_cast<int>(kSymlinkName.size()))
        || (compressed && name == ApfsAttributeNames::kResourceFork))
        return;
    const uint16_t flags = LoadLE16(value);
    const uint16_t dataLength = LoadLE16(value + 2);
    ApfsAttribute attribute;
    attribute.name = name;
    if (flags & kAttributeEmbedded) {
        if (4u + dataLength > valueLength)
            return;
        attribute.value = QByteArray(reinterpret_cast<const char*>(value + 4), dataLength);
    } else if (flags & kAttributeStream) {
        // The stream's id, then its data-stream record: the size first.
        if (valueLength < 4 + 8 + 8)
            return;
        attribute.inStream = true;
        attribute.stream = static_cast<long long>(LoadLE64(value + 4));
        attribute.streamSize = LoadLE64(value + 12);
    } else {
        return;
    }
    // A reference to the hash's own slot: a set created below is thereby stored in the hash, which
    // holds it until it is taken or freed.
    ApfsAttributeSet*& set = m_hashAttributesByOid[oid];
    if (!set)
        set = new ApfsAttributeSet;
    // Older copies of a leaf repeat an attribute: the first met is kept.
    if (!set->Find(name.constData()))
        set->items.push_back(std::move(attribute));
}

// An empty fork counts as none. KeepAttribute leaves out the fork of a file it knows to be
// compressed, so such a fork is not reported here.
bool QAPFS::HasResourceFork(long long oid) const
{
    const ApfsAttributeSet* set = m_hashAttributesByOid.value(oid, nullptr);
    const ApfsAttribute* fork = set ? set->Find(ApfsAttributeNames::kResourceFork) : nullptr;
    return fork && (fork->inStream ? fork->streamSize != 0 : !fork->value.isEmpty());
}

// Moves an object's attributes to the record kept with the results. It has to run after the leaves
// are read and while the temporary records still hold their extents, because streams are resolved
// through them.
void QAPFS::KeepAttributesOfFile(_APFSTempList& record, uint32_t fileId)
{
    // take() removes the set from the hash, so from here it must be either handed over or deleted.
    // A second name of the same object finds nothing left.
    ApfsAttributeSet* set = m_hashAttributesByOid.take(record.llObjectId);
    if (!set)
        return;
    // A stream's extents were gathered under the stream's id.
    for (ApfsAttribute& a : set->items) {
        if (!a.inStream)
            continue;
        for (const _APFSTempList* holder : ValuesOf(m_hashTempByOid, a.stream)) {
            if (holder && holder->pExtents) {
                a.extents = SortedExtentCopy(holder->pExtents);
                break;
            }
        }
    }
    _APFSExtentsOfFile* file = pApp.m_hashExtentsById.value(fileId, nullptr);
    if (!file)
        file = KeepExtentsOfFile(record, fileId, pApp.m_pApfsListHead, pApp.m_pApfsListTail, pApp.m_hashExtentsById,
                                 true);
    // A file record that already has attributes keeps them, and the newly taken set is deleted.
    if (!file || file->pAttributes) {
        delete set;
        return;
    }
    file->pAttributes = set;
}

// Deletes the sets that no file took; those handed over have left the hash and belong to their
// file records. qDeleteAll leaves the dead pointers in place, so the hash is cleared at once.
void QAPFS::FreeAttributes()
{
    qDeleteAll(m_hashAttributesByOid);
    m_hashAttributesByOid.clear();
}

void QAPFS::KeepLinkTarget(_APFSTempList* link, const unsigned char* key, uint16_t keyLength,
                           const unsigned char* value, uint16_t valueLength)
{
    const uint16_t flags = LoadLE16(value);
    const uint16_t dataLength = LoadLE16(value + 2);
    // The path lies in the record, ended by its NUL; a link keeps one path.
    if (link->pLinkTarget || !(flags & kAttributeEmbedded) || !AttributeNamed(key, keyLength, kSymlinkName)
        || dataLength == 0 || 4u + dataLength > valueLength)
        return;
    const auto* path = reinterpret_cast<const char*>(value + 4);
    // The path is kept without its NUL, so readers must go by wLinkTargetLength. A path that
    // starts with a NUL counts as none.
    const auto length = static_cast<uint16_t>(strnlen(path, dataLength));
    if (length == 0)
        return;
    link->pLinkTarget = static_cast<char*>(malloc(length));
    if (!link->pLinkTarget)
        return;
    memcpy(link->pLinkTarget, path, length);
    link->wLinkTargetLength = length;
    // The link's size is its path's, as for a link of HFS+.
    link->qwSize = length;
}

// Gives a record without extents a copy of those of the object its private id names. Run earlier,
// it could miss or cut short a lender's chain that leaves still to come would extend.
void QAPFS::FillExtentsOfCloneData()
{
    // Only a record whose data another object holds borrows extents; a
    // volume without clones has none, and every record was looked up for it.
    if (m_hashPrivateId.isEmpty())
        return;
    for (_APFSTempList* r = m_pTempHead; r; r = r->pNext) {
        if (r->pExtents)
            continue;
        const long long privateId = m_hashPrivateId.value(r->llObjectId, 0);
        if (privateId == 0)
            continue;
        for (const _APFSTempList* lender : ValuesOf(m_hashTempByOid, privateId)) {
            if (!lender || !lender->pExtents || lender == r)
                continue;
            // The nodes are copied, not shared, so each record's chain can be changed or freed by
            // itself.
            for (const _APFSFileExtent* e = lender->pExtents; e; e = e->pNext) {
                auto* copy = static_cast<_APFSFileExtent*>(calloc(1, sizeof(_APFSFileExtent)));
                if (!copy)
                    break;
                memcpy(copy, e, sizeof *copy);
                copy->pNext = nullptr;
                _APFSFileExtent** end = &r->pExtents;
                while (*end)
                    end = &(*end)->pNext;
                *end = copy;
            }
            // The lender's size serves only where the clone's own inode gave none.
            if (r->qwSize == 0)
                r->qwSize = lender->qwSize;
            // One lender is enough; a second would append the same data again.
            break;
        }
    }
}
