/*
 * Checks the exFAT structures on bytes and tables built in memory, without an image file. EntrySet
 * lays out a sound file entry at byte 0, a stream entry at 32 and name entries from 64; the tests
 * then alter single bytes and compare what ParseEntrySet reads and where its walk ends. The chain
 * tests fill the engine's FAT by hand, and the directory tests pass a 512-byte cluster to
 * VerifyClusterForDirEntry.
 */
#include "ExFatScanHarness.h"

#include "recovery/filesystems/common/ExFatEntrySet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An entry set of `names` name entries spelling `name`, with a secondary
// count of `count`.
std::vector<unsigned char> EntrySet(const std::u16string& name, int names, uint8_t count, uint8_t type = 0x85)
{
    std::vector<unsigned char> data(32 * (2 + names), 0);
    data[0] = type;
    data[1] = count;
    data[4] = 0x20;
    // Any type other than 0x85 yields the stream and name types with bit 7 clear, so the whole set
    // is consistently deleted.
    data[32] = static_cast<unsigned char>(type == 0x85 ? 0xC0 : 0x40);
    // Bit 1 of these flags marks data stored in one run without a FAT chain, which is what
    // Contiguous() reports.
    data[33] = 0x03;
    // The length field is one byte, so a name of 300 is stored as 255 although 18 name entries
    // hold up to 270 characters.
    data[35] = static_cast<unsigned char>(name.size() > 255 ? 255 : name.size());
    // Byte 8 of the stream entry starts the valid data length; the data length at its byte 24
    // stays zero in these sets.
    data[40] = 0x10;   // 16 bytes
    data[52] = 7;      // first cluster 7
    for (int i = 0; i < names; ++i) {
        unsigned char* e = data.data() + 64 + 32 * i;
        e[0] = static_cast<unsigned char>(type == 0x85 ? 0xC1 : 0x41);
        // A name entry holds 15 UTF-16 units: a name of 20 puts 15 in the first and 5 in the
        // second, and the unused units stay zero.
        for (int k = 0; k < 15 && 15 * static_cast<size_t>(i) + k < name.size(); ++k) {
            const char16_t u = name[15 * static_cast<size_t>(i) + k];
            e[2 + 2 * k] = static_cast<unsigned char>(u & 0xFF);
            e[3 + 2 * k] = static_cast<unsigned char>(u >> 8);
        }
    }
    return data;
}

TEST(ExFatEntrySet, TakesNameSizeClusterAndFlags)
{
    const std::vector<unsigned char> data = EntrySet(u"photo.jpg", 1, 2);
    ExFatEntrySet set;
    ASSERT_TRUE(exfat::ParseEntrySet(data.data(), data.size(), 0, set));
    EXPECT_EQ(std::u16string(set.name), u"photo.jpg");
    EXPECT_EQ(set.validLength, 16u);
    EXPECT_EQ(set.firstCluster, 7u);
    EXPECT_TRUE(set.Contiguous());
    EXPECT_FALSE(set.deleted);
    EXPECT_EQ(set.end, data.size());
}

TEST(ExFatEntrySet, IsBoundedByCountTypeAndData)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> data;
        size_t size;            // bytes handed to the parser
        size_t end;             // where the walk goes on
        size_t nameUnits;
    };
    const std::u16string longName(300, u'x');
    // The count of 9 claims ten entries in all, but the buffer holds three, 96 bytes.
    std::vector<unsigned char> tooMany = EntrySet(u"abc", 1, 9);
    std::vector<unsigned char> foreign = tooMany;
    foreign.insert(foreign.end(), 32, 0);
    foreign[96] = 0x85;   // the next set starts here
    // Twenty entries, 640 bytes. The walk covers them all while the name stops at 255; cut to 128
    // bytes, two name entries remain and give 30 units.
    std::vector<unsigned char> zeroCount = EntrySet(longName, 18, 0);
    const Case cases[] = {
        {"secondary count beyond the data", tooMany, tooMany.size(), tooMany.size(), 3},
        {"a foreign entry ends the set", foreign, foreign.size(), 96, 3},
        {"count 0 runs to the data end; the name stops at 255", zeroCount, zeroCount.size(), zeroCount.size(), 255},
        {"a set cut by the end of the data", zeroCount, 32 * 4, 32 * 4, 30},
    };
    for (const Case& c : cases) {
        ExFatEntrySet set;
        ASSERT_TRUE(exfat::ParseEntrySet(c.data.data(), c.size, 0, set)) << c.what;
        EXPECT_EQ(set.end, c.end) << c.what;
        EXPECT_EQ(set.nameUnits, c.nameUnits) << c.what;
    }
    const std::vector<unsigned char> deleted = EntrySet(u"gone", 1, 2, 0x05);
    ExFatEntrySet set;
    ASSERT_TRUE(exfat::ParseEntrySet(deleted.data(), deleted.size(), 0, set));
    EXPECT_TRUE(set.deleted);
    // Byte 32 holds the stream entry, and a set can only be parsed from its file entry.
    EXPECT_FALSE(exfat::ParseEntrySet(deleted.data(), deleted.size(), 32, set)) << "not at a file entry";
}

// Sets that do not check out are read as far as they can be: the name,
// size and cluster of what is sound, and the walk goes on behind the set.
TEST(ExFatEntrySet, DamagedSetsGiveWhatIsSound)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> data;
        // Borrowed, not copied: the string behind it has to outlive the case table.
        const char16_t* name;
        size_t end;
    };
    const std::u16string twenty = u"twenty characters.tx";
    std::vector<unsigned char> vendor = EntrySet(u"photo.jpg", 1, 3);
    // The name entry moves to byte 96. The count of 3 covers stream, extension and name, so the
    // set ends at 128.
    vendor.insert(vendor.begin() + 64, 32, 0);
    vendor[64] = 0xE0;   // a vendor extension between the stream and the name
    std::vector<unsigned char> critical = EntrySet(u"photo.jpg", 1, 3);
    critical.insert(critical.end(), 32, 0);
    critical[96] = 0xC7;   // a critical secondary of a later version, counted
    std::vector<unsigned char> zeroLength = EntrySet(u"photo.jpg", 1, 2);
    zeroLength[35] = 0;
    std::vector<unsigned char> longLength = EntrySet(u"photo.jpg", 1, 2);
    // A length of 200 would need 14 name entries where one exists; the name then ends at its first
    // zero, after nine characters.
    longLength[35] = 200;
    // The stored length of 20 shows that the 15 characters of the one counted name entry are not
    // the whole name, so the walk has to take the second entry too and end at 128.
    std::vector<unsigned char> countTooLow = EntrySet(twenty, 2, 2);   // counts one name entry of two
    std::vector<unsigned char> noNameCounted = EntrySet(u"photo.jpg", 1, 1);
    std::vector<unsigned char> strayName = EntrySet(u"photo.jpg", 1, 2);
    strayName.insert(strayName.end(), strayName.begin() + 64, strayName.begin() + 96);   // a name entry too many
    std::vector<unsigned char> deletedLow = EntrySet(twenty, 2, 2, 0x05);
    const Case cases[] = {
        {"a vendor extension inside the set", vendor, u"photo.jpg", vendor.size()},
        {"an unknown critical secondary", critical, u"photo.jpg", critical.size()},
        {"name length 0: the name entries up to the first zero", zeroLength, u"photo.jpg", zeroLength.size()},
        {"name length beyond the entries", longLength, u"photo.jpg", longLength.size()},
        {"a count too low for the name", countTooLow, twenty.c_str(), countTooLow.size()},
        {"a count without the name entry", noNameCounted, u"photo.jpg", noNameCounted.size()},
        {"a name entry beyond a whole name stays outside", strayName, u"photo.jpg", strayName.size() - 32},
        {"a deleted set whose count is too low", deletedLow, twenty.c_str(), deletedLow.size()},
    };
    for (const Case& c : cases) {
        ExFatEntrySet set;
        ASSERT_TRUE(exfat::ParseEntrySet(c.data.data(), c.data.size(), 0, set)) << c.what;
        // Compares up to the first zero unit, so leftover characters behind the name would fail
        // here as well.
        EXPECT_EQ(std::u16string(set.name), std::u16string(c.name)) << c.what;
        EXPECT_EQ(set.end, c.end) << c.what;
        EXPECT_TRUE(set.hasStream) << c.what;
        EXPECT_EQ(set.validLength, 16u) << c.what;
        EXPECT_EQ(set.firstCluster, 7u) << c.what;
    }
}

// Gives each test a fresh engine whose FAT is a plain table indexed by cluster number. Numbers 0
// and 1 name no cluster, so ten clusters need twelve entries.
class ExFatChains : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.m_nClusterCount = 10;   // clusters 2 to 11
        engine.m_nSectorsPerCluster = 1;
        engine.m_nLinkingMode = 0;
        engine.m_fat.assign(12, 0);
    }
    // Copies the engine's list into a vector and frees it. The length comes back in bytes, hence
    // the division by 4; a length of zero makes an empty vector.
    std::vector<uint32_t> Chain(unsigned long first)
    {
        unsigned long length = 0;
        uint32_t* list = engine.GetClusterList(first, length, false, 0);
        std::vector<uint32_t> chain(list, list + length / 4);
        std::free(list);
        return chain;
    }
    CexFAT engine;
};

TEST_F(ExFatChains, EndAtLoopsFreeEntriesAndClustersBeyondTheVolume)
{
    auto& fat = engine.m_fat;
    fat[2] = 3, fat[3] = 4, fat[4] = 2;                        // a loop
    EXPECT_EQ(Chain(2), (std::vector<uint32_t>{2, 3, 4}));
    // Each chain below uses clusters of its own, so entries set for earlier checks can stay in the
    // table.
    fat[5] = 6, fat[6] = 0xFFFFFFFF;
    EXPECT_EQ(Chain(5), (std::vector<uint32_t>{5, 6}));
    fat[7] = 11, fat[11] = 12;                                 // 11 is the last cluster
    EXPECT_EQ(Chain(7), (std::vector<uint32_t>{7, 11}));
    // 1 is no cluster number, so the link is not followed, but the start cluster is kept.
    fat[8] = 1;
    EXPECT_EQ(Chain(8), (std::vector<uint32_t>{8}));
    // A start outside 2 to 11 gives no list at all, not a list of one.
    EXPECT_TRUE(Chain(12).empty());
    EXPECT_TRUE(Chain(0).empty());
}

// The FAT is all zero here, so these lists can only come from the start cluster and the size.
TEST_F(ExFatChains, ContiguousListsFollowTheSize)
{
    unsigned long length = 0;
    // Size 0 gives a null pointer, so a caller cannot count on having a list; one byte already
    // takes a whole cluster.
    EXPECT_EQ(engine.GetClusterList(3, length, 0LL, true), nullptr);
    uint32_t* list = engine.GetClusterList(3, length, 1LL, true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(length, 4u);
    std::free(list);
    // Only clusters 9, 10 and 11 are left from this start, so the list holds three numbers, 12
    // bytes.
    list = engine.GetClusterList(9, length, 100000LL, true);   // capped by the volume
    EXPECT_EQ(length, 3u * 4);
    std::free(list);
}

// The slots are filled step by step and keep their earlier bytes, so each check differs from the
// one before by the entries just added.
TEST(ExFatDirectoryCluster, IsRecognisedByItsEntryTypes)
{
    CexFAT engine;
    engine.m_nSectorsPerCluster = 1;
    std::vector<unsigned char> cluster(512, 0);
    EXPECT_FALSE(engine.VerifyClusterForDirEntry(cluster.data())) << "only empty slots";
    cluster[0] = 0x85;
    cluster[32] = 0x81;
    EXPECT_FALSE(engine.VerifyClusterForDirEntry(cluster.data())) << "no stream or name entry";
    cluster[64] = 0xC0;
    EXPECT_TRUE(engine.VerifyClusterForDirEntry(cluster.data()));
    // No set in this cluster stores a checksum that could outweigh the unknown type; the next test
    // covers that case.
    cluster[96] = 0x12;
    EXPECT_FALSE(engine.VerifyClusterForDirEntry(cluster.data())) << "an unknown type";
}

// Entries not in use and of unknown types beside an entry set that holds its
// checksum: still a directory, deleted or not; the same set with its
// checksum broken is taken for data.
TEST(ExFatDirectoryCluster, WithOtherTypesIsOneWhenASetHoldsItsChecksum)
{
    CexFAT engine;
    engine.m_nSectorsPerCluster = 1;
    for (const uint8_t type : {uint8_t{0x85}, uint8_t{0x05}}) {
        SCOPED_TRACE(static_cast<int>(type));
        std::vector<unsigned char> cluster(512, 0);
        // Three entries stand in front, so the set starts at byte 96 and has to be searched for
        // beyond the first slot.
        cluster[0] = 0x20;
        cluster[32] = 0x03;
        cluster[64] = 0xA5;
        std::vector<unsigned char> set = EntrySet(u"kept.txt", 1, 2);
        uint16_t sum = 0;
        // The checksum rotates the 16-bit sum right by one bit and adds the next byte, leaving out
        // bytes 2 and 3, where it is stored itself. From 0, byte 0x85 gives 0x0085; the count 2
        // then gives 0x8000 + 0x42 + 2 = 0x8044.
        for (size_t i = 0; i < set.size(); ++i)
            if (i != 2 && i != 3)
                sum = static_cast<uint16_t>(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + set[i]);
        set[2] = static_cast<unsigned char>(sum & 0xFF);
        set[3] = static_cast<unsigned char>(sum >> 8);
        // Runs after the sum was stored, which therefore still covers the types in use: a deleted
        // set matches only if bit 7 is counted as set again.
        if (type == 0x05)
            for (size_t e = 0; e < set.size(); e += 32)
                set[e] &= 0x7F;   // deleted as a driver deletes: the types lose bit 7
        std::copy(set.begin(), set.end(), cluster.begin() + 96);
        EXPECT_TRUE(engine.VerifyClusterForDirEntry(cluster.data()));
        // Turns the 16 into 17. The entry types stay as they were, so only the checksum can tell
        // the difference.
        cluster[96 + 40] ^= 1;   // the size, under the checksum
        EXPECT_FALSE(engine.VerifyClusterForDirEntry(cluster.data()));
    }
}

}  // namespace
