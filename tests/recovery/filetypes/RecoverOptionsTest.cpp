/*
 * Checks how the edition and the six user switches become the seven type flags and the list of
 * wanted extensions, and how names are matched against that list. FillAllExtensionList reads both
 * inputs from the global pApp and writes both results back there, so flags can carry over from one
 * call to the next.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/RecoverOptions.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

QStringList WantedList()
{
    QStringList texts;
    for (const tagWantedExt* n = pApp.m_pWantedExtHead; n; n = n->pNext)
        texts << QString::fromLatin1(n->szExtension);
    return texts;
}

QByteArray Flags()
{
    return QByteArray(reinterpret_cast<const char*>(pApp.m_bRecoverType), 7);
}

// The initializer list must hold six values, because six bytes are copied whatever its length.
void Switches(unsigned char edition, std::initializer_list<unsigned char> on)
{
    pApp.m_nEdition = edition;
    std::memcpy(pApp.m_bRecoverSwitch, std::data(on), 6);
    pApp.FillAllExtensionList();
}

TEST(RecoverOptions, ListsHaveTheirSizes)
{
    EXPECT_EQ(RecoverOptions::DocumentTexts().size(), 72);
    EXPECT_EQ(RecoverOptions::EmailTexts().size(), 11);
    EXPECT_EQ(RecoverOptions::PhotoTexts().size(), 60);
    EXPECT_EQ(RecoverOptions::AudioTexts().size(), 26);
    EXPECT_EQ(RecoverOptions::VideoTexts().size(), 36);
}

TEST(RecoverOptions, FlagsAndListsByEditionAndSwitches)
{
    const char kData = 16, kPhoto = 32;
    Switches(kData, {1, 0, 1, 0, 1, 0});
    // In the data edition the first switch asks for everything, so the list stays empty and
    // nothing is filtered. The photo edition below answers the same switch with a list of its
    // three media kinds.
    EXPECT_EQ(Flags(), QByteArray("\1\1\0\1\1\1\1", 7));
    EXPECT_TRUE(WantedList().isEmpty());

    Switches(kPhoto, {1, 1, 1, 0, 0, 0});
    EXPECT_EQ(Flags(), QByteArray("\0\0\0\0\1\1\1", 7));
    EXPECT_EQ(WantedList(), RecoverOptions::PhotoTexts() + RecoverOptions::AudioTexts()
                                + RecoverOptions::VideoTexts());
    EXPECT_FALSE(RecoverOptions::IsWanted(QStringLiteral("report.doc"), pApp.m_pWantedExtHead));
    EXPECT_TRUE(RecoverOptions::IsWanted(QStringLiteral("holiday.jpg"), pApp.m_pWantedExtHead));

    Switches(kPhoto, {0, 1, 1, 0, 0, 0});
    // The photo edition ignores the document and email switches, so no search remains active.
    EXPECT_EQ(Flags(), QByteArray(7, '\0'));
    EXPECT_TRUE(WantedList().isEmpty());
    EXPECT_FALSE(RecoverOptions::SpecificSearchActive(pApp.m_bRecoverType));

    Switches(kData, {0, 0, 0, 0, 0, 1});
    // The data edition adds DRW to the 60 photo texts; the photo edition does not.
    EXPECT_EQ(WantedList().size(), 61);
    EXPECT_EQ(WantedList().last(), QStringLiteral("DRW"));
    Switches(kPhoto, {0, 0, 0, 0, 0, 1});
    EXPECT_EQ(WantedList(), RecoverOptions::PhotoTexts());

    Switches(kData, {0, 1, 0, 0, 1, 0});
    EXPECT_EQ(WantedList(), RecoverOptions::DocumentTexts() + RecoverOptions::AudioTexts());

    Switches(kData, {0, 1, 1, 1, 1, 1});
    // 72 document, 11 email, 36 video, 26 audio and 61 photo texts make 206. The repeated call
    // must rebuild the list, not append to it.
    EXPECT_EQ(WantedList().size(), 206);
    pApp.FillAllExtensionList();
    EXPECT_EQ(WantedList().size(), 206);

    // An unknown edition changes no flag and builds an empty list.
    Switches(kData, {0, 0, 0, 1, 0, 0});
    Switches(7, {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(Flags(), QByteArray("\0\0\0\0\0\1\0", 7));
    EXPECT_TRUE(WantedList().isEmpty());
}

TEST(RecoverOptions, WantedNamesOfASpecificSearch)
{
    Switches(16, {0, 0, 0, 1, 0, 1});
    ASSERT_TRUE(RecoverOptions::SpecificSearchActive(pApp.m_bRecoverType));
    const tagWantedExt* list = pApp.m_pWantedExtHead;
    EXPECT_TRUE(RecoverOptions::IsWanted(QStringLiteral("Photo.JpG"), list));
    // Only the text after the last dot counts, here GZ, and it must match a whole entry: MPEG is
    // wanted, MPEG4 is not.
    EXPECT_FALSE(RecoverOptions::IsWanted(QStringLiteral("archive.tar.gz"), list));
    EXPECT_FALSE(RecoverOptions::IsWanted(QStringLiteral("README"), list));
    EXPECT_FALSE(RecoverOptions::IsWanted(QStringLiteral("name."), list));
    EXPECT_FALSE(RecoverOptions::IsWanted(QStringLiteral("clip.mpeg4"), list));
    EXPECT_TRUE(RecoverOptions::IsWanted(QStringLiteral("clip.mpeg"), list));
}

}  // namespace
