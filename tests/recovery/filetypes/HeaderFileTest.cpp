/*
 * Tests the signature file: its 336-byte records, the lists CreateList builds from them, the text
 * table it is generated from, and the type ids handed to user records. Bytes are turned into host
 * records and linked into a full list and a working list, which the edition filters by group. Both
 * lists live in the global pApp and outlast a test, so a test that looks at them calls Load first.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/HeaderFileFormat.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

namespace {

// Builds a valid built-in record with null links. strncpy pads the extension with zeros but adds
// no terminator when it fills the field, which is why the length comes from strnlen with a limit
// of 16.
tagAppendHdrFile Record(uint8_t typeId, uint8_t group, const char* ext = "JPEG")
{
    tagAppendHdrFile r{};
    std::strcpy(r.szFileType, "Image");
    r.dwFileTypeLen = 5;
    std::strncpy(r.szExtension, ext, sizeof r.szExtension);
    r.dwExtensionLen = static_cast<uint32_t>(strnlen(ext, 16));
    r.bySignatureLen = 3;
    r.bySignature[0] = 0xFF;
    r.bySignature[1] = 0xD8;
    r.bySignature[2] = 0xFF;
    r.bSelected = 1;
    r.byReserved = 1;
    r.byTypeId = typeId;
    r.dwMaxSizeKB = 2048;
    r.bBuiltIn = 1;
    r.byGroup = group;
    r.dwListed = 1;
    return r;
}

int Count(const tagAppendHdrFile* head)
{
    int n = 0;
    for (; head; head = head->pNext)
        ++n;
    return n;
}

// CreateList takes its input from these two fields, so they are set before the call. It replaces
// the earlier lists rather than adding to them.
void Load(const QString& path, unsigned char edition)
{
    pApp.m_strHeaderFilePath = path;
    pApp.m_nEdition = edition;
    pApp.CreateList();
}

TEST(HeaderFile, FileBytesOfARecord)
{
    const QByteArray bytes = HeaderFileFormat::ToFileBytes(Record(14, 6));
    ASSERT_EQ(bytes.size(), 336);
    // The first 16 bytes are the two list links, which mean nothing in a file and are stored as
    // zeros.
    EXPECT_EQ(bytes.mid(0, 16), QByteArray(16, '\0'));
    // The integers do not share one byte order. The length 5 is stored as 00 05 00 00, with the
    // bytes swapped inside each 16-bit half; the size 2048 (0x800) at 323 is big-endian, 00 00 08
    // 00; the 1 at 329 is little-endian. The explicit lengths keep the zero bytes in the literals.
    EXPECT_EQ(bytes.mid(276, 4), QByteArray("\x00\x05\x00\x00", 4));
    EXPECT_EQ(bytes.mid(296, 4), QByteArray("\x00\x04\x00\x00", 4));
    EXPECT_EQ(bytes.mid(300, 4), QByteArray(4, '\0'));
    EXPECT_EQ(bytes.mid(323, 4), QByteArray("\x00\x00\x08\x00", 4));
    EXPECT_EQ(bytes.mid(329, 4), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(static_cast<uint8_t>(bytes[322]), 14);
    EXPECT_EQ(static_cast<uint8_t>(bytes[328]), 6);

    tagAppendHdrFile back = HeaderFileFormat::FromFileBytes(bytes.constData());
    // The unary plus makes a copy: the field sits at the odd offset 323 of a packed record, and
    // the reference parameters of EXPECT_EQ cannot bind to it directly.
    EXPECT_EQ(+back.dwMaxSizeKB, 2048u);
    EXPECT_EQ(+back.dwFileTypeLen, 5u);
    // Converting the host record twice gives it back.
    tagAppendHdrFile twice = back;
    pApp.ConvertHeader(&twice);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&twice) + 16, 320), bytes.mid(16));
    pApp.ConvertHeader(&twice);
    EXPECT_EQ(std::memcmp(&twice, &back, sizeof back), 0);
}

TEST(HeaderFile, WholeRecordsOnlyAndEditionGroups)
{
    TestTree tree;
    const QByteArray two = HeaderFileFormat::ToFileBytes(Record(14, 6))
                           + HeaderFileFormat::ToFileBytes(Record(71, 2, "Office"));
    Load(tree.Write("672.cfg", two), 16);
    EXPECT_EQ(Count(pApp.m_pHeaderFileHead), 2);
    EXPECT_EQ(Count(pApp.m_pWorkHeaderHead), 2);
    // 700 bytes are two records of 336 plus 28 spare bytes; the incomplete tail is dropped and the
    // whole records are kept.
    Load(tree.Write("700.cfg", two + QByteArray(28, 'x')), 16);
    EXPECT_EQ(Count(pApp.m_pHeaderFileHead), 2);
    EXPECT_EQ(+pApp.m_pWorkHeaderTail->pPrev, pApp.m_pWorkHeaderHead);
    Load(tree.Write("200.cfg", QByteArray(200, 'x')), 16);
    EXPECT_EQ(Count(pApp.m_pHeaderFileHead), 0);
    EXPECT_EQ(pApp.m_pWorkHeaderHead, nullptr);
    EXPECT_TRUE(pApp.m_hashHeaderByTypeId.isEmpty());
    Load(tree.Path("missing.cfg"), 16);
    EXPECT_EQ(Count(pApp.m_pHeaderFileHead), 0);

    // Photo edition: group 6 enters the working list, group 2 does not,
    // and a deselected record enters all the same.
    tagAppendHdrFile deselected = Record(15, 3);
    deselected.bSelected = 0;
    Load(tree.Write("groups.cfg", two + HeaderFileFormat::ToFileBytes(deselected)), 32);
    EXPECT_EQ(Count(pApp.m_pHeaderFileHead), 3);
    // Record 14 is followed by 71 in the full list but by 15 here. One pNext cannot serve both, so
    // the working list needs nodes of its own.
    ASSERT_EQ(Count(pApp.m_pWorkHeaderHead), 2);
    EXPECT_EQ(pApp.m_pWorkHeaderHead->byTypeId, 14);
    EXPECT_EQ(pApp.m_pWorkHeaderTail->byTypeId, 15);
    // Record() wrote 1 to dwListed, but for a deselected record the loaded value must be 0.
    EXPECT_EQ(+pApp.m_pWorkHeaderTail->dwListed, 0u);
    // An edition without a group rule leaves the working list empty, even though the file is
    // readable.
    Load(tree.Path("groups.cfg"), 99);
    EXPECT_EQ(pApp.m_pWorkHeaderHead, nullptr);
}

TEST(HeaderFile, ExtensionFillingAllSixteenBytes)
{
    TestTree tree;
    tagAppendHdrFile r = Record(20, 6);
    std::memcpy(r.szExtension, "ABCDEFGHIJKLMNOP", 16);
    r.dwExtensionLen = 16;
    Load(tree.Write("full.cfg", HeaderFileFormat::ToFileBytes(r)), 16);
    ASSERT_NE(pApp.m_pWorkHeaderHead, nullptr);
    // All 16 bytes are text and no terminator follows, so the field must be read with a length and
    // not as a C string.
    EXPECT_EQ(QByteArray(pApp.m_pWorkHeaderHead->szExtension, 16), QByteArray("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(QByteArray(pApp.m_pWorkHeaderHead->szFileType), QByteArray("Image"));
}

// The shipped file: made by the build from the table, read by CreateList and
// written back record by record, it comes out byte for byte the same.
TEST(HeaderFile, GeneratedFileRoundTrips)
{
    QFile file(QStringLiteral(GENERATED_HEADER_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    ASSERT_GT(original.size(), 0);
    ASSERT_EQ(original.size() % 336, 0);

    Load(QStringLiteral(GENERATED_HEADER_FILE), 16);
    QByteArray written;
    for (const tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext) {
        // Work on a copy: converting in place or clearing the links would break the list this loop
        // is walking. The links are cleared because the file holds zeros there.
        tagAppendHdrFile copy = *r;
        copy.pNext = nullptr;
        copy.pPrev = nullptr;
        pApp.ConvertHeader(&copy);
        written += QByteArray(reinterpret_cast<const char*>(&copy), 336);
    }
    EXPECT_EQ(written, original);
    EXPECT_EQ(Count(pApp.m_pWorkHeaderHead), original.size() / 336);

    // The table lines come back from the records too.
    QFile table(QStringLiteral(HEADER_TABLE_FILE));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<tagAppendHdrFile> records;
    QString error;
    ASSERT_TRUE(HeaderFileFormat::ParseTable(QString::fromUtf8(table.readAll()), &records, &error))
        << error.toStdString();
    int index = 0;
    int photoGroups = 0;
    for (const tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext, ++index) {
        ASSERT_LT(index, records.size());
        EXPECT_EQ(HeaderFileFormat::ToTableLine(*r), HeaderFileFormat::ToTableLine(records[index]));
        // Groups 3, 5 and 6 are those the photo edition admits; the count is compared with its
        // working list after the reload below.
        if (r->byGroup == 3 || r->byGroup == 5 || r->byGroup == 6)
            ++photoGroups;
        EXPECT_EQ(r->bBuiltIn, 1);
        EXPECT_GE(r->bySignatureLen, 1);
        EXPECT_LE(r->bySignatureLen, 15);
    }

    Load(QStringLiteral(GENERATED_HEADER_FILE), 32);
    EXPECT_EQ(Count(pApp.m_pWorkHeaderHead), photoGroups);
    for (const tagAppendHdrFile* r = pApp.m_pWorkHeaderHead; r; r = r->pNext)
        EXPECT_TRUE(r->byGroup == 3 || r->byGroup == 5 || r->byGroup == 6);
    EXPECT_LT(photoGroups, original.size() / 336);
}

TEST(HeaderFile, TableLinesAreChecked)
{
    tagAppendHdrFile r;
    QString error;
    EXPECT_FALSE(HeaderFileFormat::ParseTableLine(QStringLiteral("# comment"), &r, &error));
    // False with an empty error means a line to skip; false with a message means a malformed line.
    EXPECT_TRUE(error.isEmpty());
    // Each line breaks one rule. The fifth has 16 signature bytes where 15 are allowed, and 300
    // does not fit the one-byte type id.
    const char* bad[] = {
        "14 | 6 | 0 | FF D8 | 10 | 1 | JPEG",                              // a cell missing
        "300 | 6 | 0 | FF | 10 | 1 | JPEG | Image",                        // type id
        "14 | 9 | 0 | FF | 10 | 1 | JPEG | Image",                         // group
        "14 | 6 | 0 | FG | 10 | 1 | JPEG | Image",                         // hex
        "14 | 6 | 0 | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F | 1 | 1 | X | Image",
        "14 | 6 | 0 | FF | 10 | 1 | ABCDEFGHIJKLMNOPQ | Image",            // 17-byte extension
    };
    for (const char* line : bad) {
        EXPECT_FALSE(HeaderFileFormat::ParseTableLine(QString::fromLatin1(line), &r, &error)) << line;
        EXPECT_FALSE(error.isEmpty()) << line;
    }
}

// A user record never takes an id of the shipped detectors, and the user is
// refused once every id above them is in use.
TEST(HeaderFile, UserTypeIdsStayAboveShippedIds)
{
    tagAppendHdrFile shipped = Record(240, 6);
    EXPECT_EQ(HeaderFileFormat::AllocateUserTypeId(&shipped), 241);

    tagAppendHdrFile user = Record(250, 6);
    user.bBuiltIn = 0;
    shipped.pNext = &user;
    // The highest id in use decides, whether shipped or user: 250 gives 251.
    EXPECT_EQ(HeaderFileFormat::AllocateUserTypeId(&shipped), 251);

    user.byTypeId = 255;    // the next id would wrap to 0, a shipped detector's id
    // With 255 taken, the search returns to the lowest free id above the highest shipped one, 240,
    // hence 241.
    EXPECT_EQ(HeaderFileFormat::AllocateUserTypeId(&shipped), 241);

    tagAppendHdrFile users[15];
    tagAppendHdrFile* tail = &shipped;
    for (int i = 0; i < 15; ++i) {
        // Assign before linking, since the assignment also resets pNext. The loop fills 241 to
        // 255, all 15 ids above 240.
        users[i] = Record(static_cast<uint8_t>(241 + i), 6);
        users[i].bBuiltIn = 0;
        tail->pNext = &users[i];
        tail = &users[i];
    }
    EXPECT_EQ(HeaderFileFormat::AllocateUserTypeId(&shipped), -1);
    EXPECT_EQ(HeaderFileFormat::AllocateUserTypeId(nullptr), 1);
}

}  // namespace
