/*
 * Checks the signature file byte for byte, the reading of hex text, the search for bytes shared by
 * sample headers and the step from selection flags to the working list. Expected file contents
 * come from GoldenUserRecord and outside tools, not from the code being tested. Tests that touch
 * pApp or a file go through SignatureFixture, which supplies the path and empties the lists
 * afterwards; the hex text and search tests call static functions and need no set-up.
 */
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/HeaderFileFormat.h"
#include "recovery/filetypes/SignatureFile.h"
#include "recovery/preferences/AddHeaderAdvancedWdgt.h"
#include "recovery/preferences/ManuallyAddHeaderWdgt.h"
#include "recovery/preferences/UserSignatures.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The offset is left at its default, and the first golden record counts on that being 0.
SignatureFile::UserSignature Entry(const char* name, const char* extension, const QByteArray& signature)
{
    SignatureFile::UserSignature entry;
    entry.name = QString::fromUtf8(name);
    entry.extension = QString::fromUtf8(extension);
    entry.signature = signature;
    entry.maxSizeKB = 5120;
    entry.category = 8;
    return entry;
}

}  // namespace

TEST(SignatureFile, AppendAndRewriteGiveTheGoldenBytes)
{
    SignatureFixture fixture;
    // Ten bytes are less than one 336-byte record, so the file holds no whole record for the
    // append to keep.
    fixture.Tree().Write(QStringLiteral("HeaderFile.cfg"), QByteArray("short tail", 10));
    tagAppendHdrFile record;
    QString error;
    ASSERT_TRUE(SignatureFile::MakeUserRecord(Entry("zzz File", "zzz", QByteArray("\xFF\xD8\xFF", 3)), 241,
                                              &record, &error));
    ASSERT_TRUE(SignatureFile::Append(fixture.Path(), record, &error)) << error.toStdString();
    const QByteArray first = GoldenUserRecord("zzz File", "zzz", 0, QByteArray("\xFF\xD8\xFF", 3), 241, 5120, 8);
    // cmp exits with 1 on a difference, which RunTool reports as a failure, so its output is not
    // looked at.
    const QString golden = fixture.Tree().Write(QStringLiteral("golden.bin"), first);
    // The short piece before the append is no record and is gone.
    RunTool(QStringLiteral("cmp"), {golden, fixture.Path()});

    // A 16-byte extension fills its field; the length's first byte ends it.
    auto wide = Entry("Wide", "abcdefghijklmnop", QByteArray("\x01\x02", 2));
    // 511 is 0x01FF and is stored as 00 00 01 FF; with two different low bytes a wrong byte order
    // would show.
    wide.offset = 511;
    ASSERT_TRUE(SignatureFile::MakeUserRecord(wide, 255, &record, &error));
    ASSERT_TRUE(SignatureFile::Append(fixture.Path(), record, &error));
    const QByteArray second = GoldenUserRecord("Wide", "abcdefghijklmnop", 511, QByteArray("\x01\x02", 2), 255, 5120, 8);
    EXPECT_EQ(fixture.FileBytes(), first + second);
    // 616 is 336 + 280, the extension field of the second record. The 20 bytes are the 16 letters,
    // the length 00 10 and two zero bytes.
    EXPECT_EQ(RunTool(QStringLiteral("xxd"), {QStringLiteral("-s"), QStringLiteral("616"), QStringLiteral("-l"),
                                              QStringLiteral("20"), QStringLiteral("-p"), fixture.Path()})
                  .trimmed(),
              QByteArray("6162636465666768696a6b6c6d6e6f7000100000"));

    pApp.CreateList();
    const auto records = SignatureFixture::Records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(quint32(records[1]->dwExtensionLen), 16u);
    EXPECT_EQ(quint32(records[1]->dwSignatureOffset), 511u);
    EXPECT_EQ(records[1]->byTypeId, 255);
    EXPECT_NE(quint32(records[1]->dwListed), 0u);
    // Rewriting the list gives the same bytes back.
    ASSERT_TRUE(SignatureFile::Rewrite(fixture.Path(), pApp.m_pHeaderFileHead, &error));
    EXPECT_EQ(fixture.FileBytes(), first + second);
    // After id 255 the next type takes a free id; ids never wrap to 0.
    EXPECT_GT(HeaderFileFormat::AllocateUserTypeId(pApp.m_pHeaderFileHead), 0);
}

TEST(SignatureFile, RefusesTextsBeyondTheirFieldsAndAFileItCannotWrite)
{
    SignatureFixture fixture;
    tagAppendHdrFile record;
    QString error;
    // The name's field has 260 bytes and one is kept for the terminator, so 260 letters are
    // refused and 259 pass.
    EXPECT_FALSE(SignatureFile::MakeUserRecord(Entry(QByteArray(260, 'n').constData(), "x", "ab"), 1, &record, &error));
    EXPECT_TRUE(SignatureFile::MakeUserRecord(Entry(QByteArray(259, 'n').constData(), "x", "ab"), 1, &record, &error));
    // Two-byte characters count as two.
    EXPECT_FALSE(SignatureFile::MakeUserRecord(Entry(QString(130, QChar(0xE9)).toUtf8().constData(), "x", "ab"), 1,
                                               &record, &error));
    EXPECT_FALSE(SignatureFile::MakeUserRecord(Entry("n", "abcdefghijklmnopq", "ab"), 1, &record, &error));

    fixture.Load({{1, 6, 1, 1, "Shipped", "jpg"}});
    const QByteArray before = fixture.FileBytes();
    // The permission binds only an ordinary user; run as root, the writes below would go through.
    QFile::setPermissions(fixture.Path(), QFile::ReadOwner);
    EXPECT_FALSE(SignatureFile::Append(fixture.Path(), record, &error));
    EXPECT_FALSE(error.isEmpty());
    // A null head is an empty list. Had this call written anything, the records would be gone and
    // the comparison below would show it.
    EXPECT_FALSE(SignatureFile::Rewrite(fixture.Path(), nullptr, &error));
    EXPECT_EQ(fixture.FileBytes(), before);
}

TEST(HeaderText, LayoutAndBytes)
{
    struct Case
    {
        const char* text;
        // Matches the return value of ValidateHeaderEntry, which is true for a text it refuses.
        bool broken;
        QByteArray bytes;
    };
    // Spaces separate the bytes, so a single digit is a whole byte ("01 f" gives 01 0F), while
    // four digits in a row are refused. Doubled and trailing spaces add nothing. The byte arrays
    // carry explicit lengths because a 00 byte would otherwise end them early.
    const Case cases[] = {
        {"01 ff 0c d1 f4 00 03 05", false, QByteArray("\x01\xFF\x0C\xD1\xF4\x00\x03\x05", 8)},
        {"0A", false, QByteArray("\x0A", 1)},
        {"01 f", false, QByteArray("\x01\x0F", 2)},
        {"01ff", true, {}},
        {"01 02 ", false, QByteArray("\x01\x02", 2)},
        {"0  1 ", false, QByteArray("\x00\x01", 2)},
        {"FF D8 FF", false, QByteArray("\xFF\xD8\xFF", 3)},
        {"0G", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ManuallyAddHeaderWdgt::ValidateHeaderEntry(QString::fromLatin1(c.text)), c.broken);
        if (!c.broken) {
            EXPECT_EQ(ManuallyAddHeaderWdgt::HeaderBytes(QString::fromLatin1(c.text)), c.bytes);
        }
    }
}

TEST(LearnedSignature, SharedWindowsBySearchOrder)
{
    // The same seed gives the same bytes in every run. The upper bound is exclusive, so values run
    // from 1 to 255 and no zero gets in by chance.
    auto random = [](int seed) {
        QRandomGenerator generator{quint32(seed)};
        QByteArray bytes(16, '\0');
        for (char& b : bytes)
            b = char(generator.bounded(1, 256));
        return bytes;
    };
    // Ten different headers, of which the first `share` carry the same four bytes at offset 4.
    auto sharing = [&](int share) {
        QList<QByteArray> headers;
        for (int i = 0; i < 10; ++i) {
            QByteArray h = random(i + 1);
            if (i < share)
                h.replace(4, 4, QByteArray("\xAB\xCD\xEF\x42", 4));
            headers.append(h);
        }
        return headers;
    };
    QByteArray signature;
    int offset = -1;
    // Seven of ten headers are enough and six are not; the whole shared run is returned together
    // with its place.
    ASSERT_TRUE(AddHeaderAdvancedWdgt::FindSignature(sharing(7), &signature, &offset));
    EXPECT_EQ(signature, QByteArray("\xAB\xCD\xEF\x42", 4));
    EXPECT_EQ(offset, 4);
    EXPECT_FALSE(AddHeaderAdvancedWdgt::FindSignature(sharing(6), &signature, &offset));
    // These headers agree at every position, yet a run of zeros is not accepted as a signature.
    QList<QByteArray> zeros;
    for (int i = 0; i < 10; ++i)
        zeros << QByteArray(16, '\0');
    EXPECT_FALSE(AddHeaderAdvancedWdgt::FindSignature(zeros, &signature, &offset));
    // All sixteen bytes agree here, so many windows would qualify; the search settles on the eight
    // bytes at offset 0.
    QList<QByteArray> same;
    for (int i = 0; i < 10; ++i)
        same << QByteArray("\x89PNG\r\n\x1a\n", 8) + random(99).left(8);
    ASSERT_TRUE(AddHeaderAdvancedWdgt::FindSignature(same, &signature, &offset));
    EXPECT_EQ(signature, QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(offset, 0);
}

TEST(Selection, FurtherSignaturesFollowTheirPrimaryRecord)
{
    SignatureFixture fixture;
    // Rows with listed 0 are further signatures of the listed row with the same id: B and C belong
    // to A, E belongs to D.
    fixture.Load({{1, 6, 1, 1, "A", "a"}, {1, 6, 0, 1, "B", "a"}, {1, 6, 0, 1, "C", "a"},
                  {2, 2, 1, 1, "D", "d"}, {2, 2, 0, 1, "E", "d"}});
    auto records = SignatureFixture::Records();
    // D and E are set against each other on purpose: E must lose its own mark and take over D's.
    const_cast<tagAppendHdrFile*>(records[3])->bSelected = 0;
    const_cast<tagAppendHdrFile*>(records[4])->bSelected = 1;
    ApplySelection();
    EXPECT_EQ(records[1]->bSelected, 1);
    EXPECT_EQ(records[2]->bSelected, 1);
    EXPECT_EQ(records[4]->bSelected, 0);
    QStringList working;
    for (const tagAppendHdrFile* r : SignatureFixture::Working())
        working << SignatureFixture::NameOf(r);
    EXPECT_EQ(working, QStringList({"A", "B", "C"}));
    // The photo edition never copies a document record.
    pApp.m_nEdition = 32;
    // `records` is still used after ApplySelection, which holds only while that call leaves the
    // main list's records in place. D is selected now, yet the working list stays at three.
    const_cast<tagAppendHdrFile*>(records[3])->bSelected = 1;
    ApplySelection();
    EXPECT_EQ(SignatureFixture::Working().size(), 3);
}
