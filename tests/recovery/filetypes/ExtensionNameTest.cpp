/*
 * Checks the way back from a type id to its label and file system code, in a plain view and in a
 * view split by file system. Fixed ids resolve through the catalogue; other ids are placed by the
 * dynamic range they fall in and named from the tables that ExtensionIdOf fills. The last test
 * runs both directions for the late types, so the two mappings must be changed together.
 */
#include "recovery/filetypes/ExtensionCatalogue.h"

#include <gtest/gtest.h>

namespace {

using namespace ExtensionCatalogue;

struct Ranges
{
    QHash<QString, unsigned long> tables[6];
    // Each value is the upper end of one slot's range and the lower end of the next; kDynamicFloor
    // bounds slot 0 from below. The fixed ids lie numerically inside the FAT range, 2100000000 to
    // 2200000000, so they have to be recognised before the ranges are tried.
    unsigned long long top[6] = {2100000000ULL, 2200000000ULL, 2300000000ULL,
                                 2400000000ULL, 2500000000ULL, 2600000000ULL};
    QString Name(unsigned id, bool split) const { return NameOf(id, split, tables, kDynamicFloor, top); }
    int Code(unsigned id, bool split, bool cd = false) const
    {
        return FileSystemOf(id, split, cd, kDynamicFloor, top);
    }
};

TEST(ExtensionName, FixedIdsInBothViews)
{
    struct Case { unsigned id; const char* plain; const char* split; int code; };
    // Several texts can share an id, yet an id has one label: 2147481064 stands for TXT and RTF
    // and reads RTF. APFS and T2/M1 labels carry no suffix even in the split view, so there the
    // code alone tells them apart. Ids from 2147484147 on exceed the largest 32-bit signed int,
    // hence unsigned.
    const Case cases[] = {
        {2147481012u, "JPEG", "JPEG(HFS+)", 5},
        {2147481259u, "JPEG", "JPEG(FAT32)", 1},
        {2147481506u, "JPEG", "JPEG(NTFS)", 2},
        {2147481753u, "JPEG", "JPEG(ExFAT)", 3},
        {2147483012u, "JPEG", "JPEG", 6},
        {2147484205u, "JPEG", "JPEG", 7},
        {2147481094u, "NO EXTENSION FILES", "NO EXTENSION FILES(HFS+)", 5},
        {2147483094u, "NO EXTENSION FILES", "NO EXTENSION FILES", 6},
        {2147481209u, "ODS", "ODS(HFS+)", 5},
        {2147481047u, "AAC", "AAC(HFS+)", 5},
        {2147481064u, "RTF", "RTF(HFS+)", 5},
        {2147481111u, "MPEG", "MPEG(HFS+)", 5},
        {2147484147u, "IFF", "IFF(HFS+)", 5},
        {2147484150u, "IFF", "IFF(FAT32)", 1},
        {2147484151u, "IFF", "IFF", 6},
        {2147484184u, "IFF", "IFF", 7},
        {2147484159u, "WPG", "WPG(HFS+)", 5},
        {2147484160u, "ACCDA", "ACCDA(FAT32)", 1},
        {2147484161u, "WPG", "WPG(NTFS)", 2},
        {2147481988u, "ACCDA", "ACCDA(NTFS)", 2},
        {2147481989u, "WPG", "WPG(ExFAT)", 3},
        {2147481990u, "ACCDA", "ACCDA", 6},
    };
    Ranges r;
    for (const Case& c : cases) {
        EXPECT_EQ(r.Name(c.id, false).toStdString(), c.plain) << c.id;
        EXPECT_EQ(r.Name(c.id, true).toStdString(), c.split) << c.id;
        // The plain view merges the file systems, so a fixed id reports code 0 there.
        EXPECT_EQ(r.Code(c.id, false), 0) << c.id;
        EXPECT_EQ(r.Code(c.id, true), c.code) << c.id;
    }
}

TEST(ExtensionName, IdsWithoutNameAndDynamicIds)
{
    Ranges r;
    // Number 110 of the APFS block has no text: it falls in the FAT range.
    EXPECT_EQ(r.Name(2147484010u, false), QStringLiteral("OTHER FILES"));
    EXPECT_EQ(r.Name(2147484010u, true), QStringLiteral("OTHER FILES(FAT32+)"));
    EXPECT_EQ(r.Code(2147484010u, false), 1);
    EXPECT_EQ(r.Code(2147484185u, true), 1);

    r.tables[1].insert(QStringLiteral("XYZ"), 2199999999UL);
    // Dynamic FAT ids are marked (FAT32+), fixed ones (FAT32). The plain view does not show the
    // text stored in slot 1, whereas the ABC entry of slot 0 at the end of this test keeps its
    // name.
    EXPECT_EQ(r.Name(2199999999u, true), QStringLiteral("XYZ(FAT32+)"));
    EXPECT_EQ(r.Code(2199999999u, true), 1);
    EXPECT_EQ(r.Name(2199999999u, false), QStringLiteral("OTHER FILES"));

    EXPECT_EQ(r.Name(2050000000u, false), QStringLiteral("OTHER FILES"));
    EXPECT_EQ(r.Name(2050000000u, true), QStringLiteral("OTHER FILES(HFS+)"));
    EXPECT_EQ(r.Code(2050000000u, true), 5);
    // With the cd argument set, the same id of the HFS+ range reports 0 instead of 5.
    EXPECT_EQ(r.Code(2050000000u, true, true), 0);

    // Ids below the floor or above the last range belong to no slot: the split view gives an empty
    // name, the plain view still says OTHER FILES, and the code is 0.
    EXPECT_EQ(r.Name(2000000000u, true), QString());
    EXPECT_EQ(r.Name(2600000001u, true), QString());
    EXPECT_EQ(r.Name(2000000000u, false), QStringLiteral("OTHER FILES"));
    EXPECT_EQ(r.Code(2000000000u, true), 0);
    EXPECT_EQ(r.Code(2600000001u, false), 0);

    r.tables[2].insert(QString(), 2299999999UL);
    // An entry with an empty text, as made for names ending in a dot, is labelled like an unknown
    // type.
    EXPECT_EQ(r.Name(2299999999u, true), QStringLiteral("OTHER FILES(ExFAT)"));
    r.tables[4].insert(QStringLiteral("QQQ"), 2499999999UL);
    EXPECT_EQ(r.Name(2499999999u, true), QStringLiteral("QQQ"));
    EXPECT_EQ(r.Code(2499999999u, false), 6);
    r.tables[0].insert(QStringLiteral("ABC"), 2099999999UL);
    EXPECT_EQ(r.Name(2099999999u, false), QStringLiteral("ABC"));
}

}  // namespace

namespace {

// Every late id, by file system, with its label in a split view.
TEST(ExtensionName, LateIdsOfEveryFileSystem)
{
    struct Late { const char* text; unsigned ids[6]; };   // HFS+, exFAT, NTFS, FAT, APFS, T2/M1
    // A row normally counts up by one from HFS+ to APFS, such as 2147484147 to 2147484151 for IFF.
    // ACCDA and WPG break the pattern with 2147481988 to 2147481990, where their runs would
    // collide.
    const Late table[] = {
        {"IFF", {2147484147u, 2147484148u, 2147484149u, 2147484150u, 2147484151u, 2147484184u}},
        {"ACCDT", {2147484152u, 2147484153u, 2147484154u, 2147484155u, 2147484156u, 2147484186u}},
        {"ACCDA", {2147484157u, 2147484158u, 2147481988u, 2147484160u, 2147481990u, 2147484187u}},
        {"WPG", {2147484159u, 2147481989u, 2147484161u, 2147484162u, 2147484163u, 2147484188u}},
        {"M4R", {2147484164u, 2147484165u, 2147484166u, 2147484167u, 2147484168u, 2147484189u}},
        {"MDW", {2147484169u, 2147484170u, 2147484171u, 2147484172u, 2147484173u, 2147484190u}},
        {"HDMOV", {2147484174u, 2147484175u, 2147484176u, 2147484177u, 2147484178u, 2147484191u}},
        {"EMF", {2147484179u, 2147484180u, 2147484181u, 2147484182u, 2147484183u, 2147484192u}},
    };
    // Same column order as Late::ids; the three arrays are read with one index and must be
    // reordered together.
    const unsigned codes[6] = {5, 3, 2, 1, 6, 7};
    const char* suffixes[6] = {"(HFS+)", "(ExFAT)", "(NTFS)", "(FAT32)", "", ""};
    QHash<QString, unsigned long> tables[6];
    unsigned long long next[6] = {2100000000ULL, 2200000000ULL, 2300000000ULL,
                                  2400000000ULL, 2500000000ULL, 2600000000ULL};
    for (const Late& late : table)
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("x.") + QString::fromLatin1(late.text).toLower();
            EXPECT_EQ(ExtensionIdOf(name, codes[i], false, tables, next), late.ids[i]) << late.text << i;
            EXPECT_EQ(NameOf(late.ids[i], true, tables, kDynamicFloor, kDynamicTop).toStdString(),
                      std::string(late.text) + suffixes[i]);
            EXPECT_EQ(FileSystemOf(late.ids[i], true, false, kDynamicFloor, kDynamicTop),
                      static_cast<int>(codes[i]));
        }
}

}  // namespace
