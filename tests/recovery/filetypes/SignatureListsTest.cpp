#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "tests/support/JpegSignature.h"

#include <gtest/gtest.h>


namespace {

// Builds a working list by hand, as the Preferences do, and indexes it.
class SignatureIndexes : public ::testing::Test
{
protected:
    void Add(uint8_t typeId, uint32_t offset, std::initializer_list<uint8_t> signature)
    {
        const QByteArray bytes(reinterpret_cast<const char*>(std::data(signature)), static_cast<int>(signature.size()));
        AddSignature("", typeId, 0, bytes, offset, 0);
        pApp.m_pWorkHeaderTail->dwListed = 1;
    }
};

TEST_F(SignatureIndexes, LookupCases)
{
    Add(14, 0, {0xFF, 0xD8, 0xFF});
    Add(87, 0, {0xFF, 0xD8, 0xFF, 0xE0});
    Add(17, 0, {0x42, 0x4D});
    Add(200, 0, {0x7A});
    Add(201, 4, {0x41, 0x42});
    Add(202, 8, {0x57, 0x41, 0x56, 0x45});
    Add(203, 512, {0x01, 0x02});
    Add(236, 0, {0x11, 0x22, 0x33});
    Add(236, 0, {0x44, 0x55, 0x66});
    Add(236, 4, {0x77, 0x88, 0x99, 0xAA});
    pApp.CreateHeaderHash();

    const auto jpeg = MultiValues(pApp.m_hashHeaderBy3Bytes, 16767231UL);
    ASSERT_EQ(jpeg.size(), 2);
    EXPECT_EQ(jpeg[0]->byTypeId, 87);   // the last inserted first
    EXPECT_EQ(jpeg[1]->byTypeId, 14);

    EXPECT_EQ(pApp.m_hashHeaderBy2Bytes.value(static_cast<unsigned short>(19778))->byTypeId, 17);
    for (auto* r : qAsConst(pApp.m_hashHeaderBy3Bytes))
        EXPECT_NE(r->byTypeId, 17);
    for (const auto& hash : {pApp.m_hashHeaderBy3Bytes, pApp.m_hashHeaderAtOffset4, pApp.m_hashHeaderAtOffset8})
        for (auto* r : hash)
            EXPECT_NE(r->byTypeId, 200);
    EXPECT_TRUE(pApp.m_hashHeaderByTypeId.contains(static_cast<unsigned char>(200)));

    EXPECT_EQ(pApp.m_hashHeaderAtOffset8.value(0x45564157UL)->byTypeId, 202);
    EXPECT_EQ(pApp.m_hashHeaderAtOffset4.size(), 1);

    // Signatures shorter than the key of their place, and those at other
    // offsets, are tried one by one, in the order of the list.
    QList<int> listed;
    for (const tagAppendHdrFile* r = pApp.m_pSignatureListHead; r; r = r->pNext) {
        listed << r->byTypeId;
        EXPECT_EQ(+r->dwListed, 1u);
        EXPECT_NE(r, pApp.m_hashHeaderByTypeId.value(r->byTypeId));
    }
    EXPECT_EQ(listed, (QList<int>{200, 201, 203}));
    EXPECT_EQ(pApp.m_pSignatureListTail->byTypeId, 203);

    EXPECT_EQ(MultiValues(pApp.m_hashHeaderByTypeId, static_cast<unsigned char>(236)).size(), 3);
    EXPECT_EQ(pApp.m_hashHeaderByTypeId.value(static_cast<unsigned char>(236)), pApp.m_pWorkHeaderTail);

    // A rebuild replaces everything.
    pApp.CreateHeaderHash();
    EXPECT_EQ(MultiValues(pApp.m_hashHeaderBy3Bytes, 16767231UL).size(), 2);
    EXPECT_EQ(pApp.m_hashHeaderByTypeId.size(), 10);
}

}  // namespace
