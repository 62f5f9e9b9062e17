/*
 * Checks the two extension matchers of pApp. CompareNow takes one name and one extension, Compare
 * a name and a linked list of extensions with a mode. Both ignore letter case.
 */
#include "recovery/core/FileFilterNode.h"
#include "recovery/core/GlobalApp.h"

#include <gtest/gtest.h>

#include <string>

TEST(CompareNow, ComparesTheTextAfterTheLastDotWithoutCase)
{
    // A text without a dot is compared whole, so README matches readme. The extension is cut after
    // its last dot as well, which lets .JPG match.
    const struct
    {
        const char* name;
        const char* extension;
        bool equal;
    } cases[] = {
        {"PHOTO.JPG", "jpg", true},
        {"archive.tar.gz", "tar", false},
        {"archive.tar.gz", "GZ", true},
        {"README", "readme", true},
        {"README", "txt", false},
        {"photo.jpg", ".JPG", true},
        {"name.", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pApp.CompareNow(QString::fromLatin1(c.name), QString::fromLatin1(c.extension)), c.equal)
            << c.name << " / " << c.extension;
    }
}

TEST(Compare, AnEmptyListPassesEverythingAndAMatchInvertsTheMode)
{
    char jpg[] = "jpg";
    char png[] = "PNG";
    // The nodes are built from the back so that the first can point to the second. The png match
    // thus also proves that the list is walked past its head.
    FileFilterNode second{png, nullptr};
    FileFilterNode first{jpg, &second};
    const std::u16string photo = u"holiday.png";
    const std::u16string text = u"notes.txt";

    for (unsigned char mode : {0, 1}) {
        EXPECT_EQ(pApp.Compare(photo.c_str(), nullptr, mode), 1);
        // A match gives 1 in mode 0 and 0 in mode 1. No match returns the mode itself, and a null
        // name counts as no match.
        EXPECT_EQ(pApp.Compare(photo.c_str(), &first, mode), mode ? 0 : 1);
        EXPECT_EQ(pApp.Compare(text.c_str(), &first, mode), mode);
        EXPECT_EQ(pApp.Compare(nullptr, &first, mode), mode);
    }
}

TEST(Compare, LooksAtTheFirst255UnitsOfTheName)
{
    char jpg[] = "jpg";
    FileFilterNode filter{jpg, nullptr};
    // The extension lies beyond unit 255, so the name counts as having none.
    std::u16string longName(300, u'a');
    // The dot is at index 300, far past the first 255 units.
    longName += u".jpg";
    EXPECT_EQ(pApp.Compare(longName.c_str(), &filter, 0), 0);
    // Here 251 letters and four units of extension make 255, so the extension just fits.
    std::u16string cut(251, u'a');
    cut += u".jpg";   // exactly 255 units
    EXPECT_EQ(pApp.Compare(cut.c_str(), &filter, 0), 1);
}
