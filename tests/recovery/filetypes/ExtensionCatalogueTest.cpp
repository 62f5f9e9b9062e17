/*
 * Pins down how a file name becomes a category and a type id. A catalogued text yields a fixed id,
 * while an unknown one gets a dynamic id from the tables and counters that Dynamic holds. The
 * literal ids are the contract, so a renumbered entry or a moved block shows up as a failure.
 * Checks on dynamic ids depend on call order, because a new text takes the next lower number of
 * its slot.
 */
#include "recovery/filetypes/ExtensionCatalogue.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using namespace ExtensionCatalogue;

constexpr unsigned long long kPhotos = 0x800F3B09, kAudio = 0x800F3B0A, kVideo = 0x800F3B0B,
                             kDocument = 0x800F3B0C, kText = 0x800F3B0D, kArchive = 0x800F3B0E,
                             kApplications = 0x800F3B0F, kMisc = 0x800F3B10;

// Slots 0 to 5 serve HFS+, FAT, exFAT, NTFS, APFS and T2/M1, whose codes are 5, 1, 3, 2, 6 and 7,
// so a code is not a slot index. Lookups change both arrays; use a fresh object wherever the first
// id of a slot is expected.
struct Dynamic
{
    QHash<QString, unsigned long> tables[6];
    unsigned long long next[6] = {2100000000ULL, 2200000000ULL, 2300000000ULL,
                                  2400000000ULL, 2500000000ULL, 2600000000ULL};
    unsigned long long Id(const QString& name, unsigned code, bool quick)
    {
        return ExtensionIdOf(name, code, quick, tables, next);
    }
};

TEST(ExtensionCatalogue, TextsPerCategoryMatchTheCatalogue)
{
    QHash<unsigned long long, int> perCategory;
    QSet<int> numbers;
    for (const Entry& e : Entries()) {
        ++perCategory[e.category];
        numbers.insert(e.number);
    }
    EXPECT_EQ(perCategory[kPhotos], 60);
    EXPECT_EQ(perCategory[kDocument], 72);
    EXPECT_EQ(perCategory[kAudio], 26);
    EXPECT_EQ(perCategory[kVideo], 36);
    EXPECT_EQ(perCategory[kApplications], 32);
    EXPECT_EQ(perCategory[kText], 2);
    EXPECT_EQ(perCategory[kArchive], 12);
    EXPECT_EQ(perCategory[kMisc], 15);
    // Every main number but the five holes and the no-extension number has a text.
    for (int n = 0; n <= 246; ++n) {
        const bool hole = n == 44 || n == 46 || n == 49 || n == 63 || n == 110 || n == 94;
        EXPECT_EQ(numbers.contains(n), !hole) << n;
    }
    // A late text normally takes five consecutive ids, one per file system from HFS+ to APFS,
    // hence the steps of five. 3157 and 3159 are two apart, so their runs would overlap.
    for (int late : {3147, 3152, 3157, 3159, 3164, 3169, 3174, 3179})
        EXPECT_TRUE(numbers.contains(late)) << late;
}

TEST(ExtensionCatalogue, CategoryAndQuickScanIds)
{
    struct Case { const char* name; unsigned long long category; unsigned long long id; unsigned long long graphics; };
    // The last dot decides and case is ignored. Graphics is 0 for photo types outside the narrower
    // graphics set, such as ANI and EMF, and for " photo.jpg ", because GraphicsCategoryOf does
    // not ignore the surrounding blanks as the other two do.
    const Case cases[] = {
        {"photo.jpg", kPhotos, 2147481012, kPhotos},  {"PHOTO.JPG", kPhotos, 2147481012, kPhotos},
        {"photo.Jpg", kPhotos, 2147481012, kPhotos},  {" photo.jpg ", kPhotos, 2147481012, 0},
        {".jpg", kPhotos, 2147481012, kPhotos},       {"a.b.jpg", kPhotos, 2147481012, kPhotos},
        {"notes.txt", kText, 2147481064, 0},          {"notes.rtf", kText, 2147481064, 0},
        {"anim.ani", kPhotos, 2147481155, 0},         {"song.aac", kAudio, 2147481047, 0},
        {"list.llaccdb", kDocument, 2147481204, 0},   {"x.wpg", kPhotos, 2147484159, 0},
        {"a.tif", kPhotos, 2147481013, kPhotos},      {"b.TIFF", kPhotos, 2147481013, kPhotos},
        {"c.mpg", kVideo, 2147481111, 0},             {"d.7z", kArchive, 2147481214, 0},
        {"e.c", kApplications, 2147481074, 0},        {"f.hlp", kMisc, 2147481243, 0},
        {"g.xlsx", kDocument, 2147481246, 0},         {"h.emf", kPhotos, 2147484179, 0},
    };
    for (const Case& c : cases) {
        Dynamic d;
        EXPECT_EQ(CategoryOf(QString::fromLatin1(c.name)), c.category) << c.name;
        EXPECT_EQ(d.Id(QString::fromLatin1(c.name), 5, true), c.id) << c.name;
        EXPECT_EQ(GraphicsCategoryOf(QString::fromLatin1(c.name)), c.graphics) << c.name;
    }
}

TEST(ExtensionCatalogue, NamesWithoutDotDependOnTheFileSystemInEveryScan)
{
    Dynamic d;
    EXPECT_EQ(CategoryOf(QStringLiteral("README")), kMisc);
    // A fixed id is the block base of the file system plus the type number, here 94: HFS+ gives
    // 2147481000 + 94, FAT 2147481247 + 94 = 2147481341. Code 4 falls back to HFS+.
    EXPECT_EQ(d.Id(QStringLiteral("README"), 5, true), 2147481094ULL);
    EXPECT_EQ(d.Id(QStringLiteral("README"), 1, true), 2147481341ULL);
    EXPECT_EQ(d.Id(QStringLiteral("README"), 2, false), 2147481588ULL);
    EXPECT_EQ(d.Id(QStringLiteral("README"), 3, false), 2147481835ULL);
    EXPECT_EQ(d.Id(QStringLiteral("README"), 6, false), 2147483094ULL);
    EXPECT_EQ(d.Id(QStringLiteral("README"), 7, true), 2147484287ULL);
    EXPECT_EQ(d.Id(QStringLiteral("README"), 4, true), 2147481094ULL);
}

TEST(ExtensionCatalogue, DeepScanIdsByFileSystem)
{
    struct Case { const char* name; unsigned code; unsigned long long id; };
    // The APFS block comes in two pieces: DOC, number 53, sits at 2147483000 + 53, but WMV, number
    // 102, at 2147483900 + 102 = 2147484002. Codes 0 and 4 use the HFS+ ids.
    const Case cases[] = {
        {"a.doc", 1, 2147481300}, {"a.doc", 2, 2147481547}, {"a.doc", 3, 2147481794},
        {"a.doc", 5, 2147481053}, {"a.doc", 6, 2147483053}, {"a.doc", 7, 2147484246},
        {"a.wmv", 6, 2147484002}, {"a.wmv", 1, 2147481349}, {"a.xlsx", 7, 2147484439},
        {"a.xlsx", 3, 2147481987}, {"a.jpg", 0, 2147481012}, {"a.html", 4, 2147481079},
        {"x.iff", 7, 2147484184}, {"x.iff", 3, 2147484148}, {"x.iff", 2, 2147484149},
        {"x.iff", 1, 2147484150}, {"x.iff", 6, 2147484151}, {"x.accda", 1, 2147484160},
        {"x.wpg", 2, 2147484161}, {"x.wpg", 1, 2147484162}, {"x.wpg", 6, 2147484163},
    };
    for (const Case& c : cases) {
        Dynamic d;
        EXPECT_EQ(d.Id(QString::fromLatin1(c.name), c.code, false), c.id) << c.name << " code " << c.code;
    }
}

// Three late ids would stand for ACCDA and WPG at once; each (type, file
// system) pair has an id of its own instead.
TEST(ExtensionCatalogue, OverlappingLateRunsGetSeparateIds)
{
    Dynamic d;
    // The regular run would give 2147484159 here, which is the HFS+ id of WPG. The three
    // replacements follow 2147481987, the exFAT id of number 246.
    EXPECT_EQ(d.Id(QStringLiteral("y.accda"), 2, false), 2147481988ULL);
    EXPECT_EQ(d.Id(QStringLiteral("y.wpg"), 3, false), 2147481989ULL);
    EXPECT_EQ(d.Id(QStringLiteral("y.accda"), 6, false), 2147481990ULL);

    QHash<unsigned long long, QString> owner;
    for (const Entry& e : Entries())
        for (unsigned code : {1u, 2u, 3u, 5u, 6u, 7u}) {
            const unsigned long long id = FixedIdFor(e.number, code, false);
            const QString key = QStringLiteral("%1/%2").arg(e.number).arg(code);
            // Texts that share a number build the same key, so a repeated id fails only when a
            // different number or file system already holds it.
            EXPECT_TRUE(!owner.contains(id) || owner[id] == key) << e.text.toStdString() << " " << id;
            owner.insert(id, key);
        }
    EXPECT_FALSE(owner.contains(2147484185ULL));
}

TEST(ExtensionCatalogue, DynamicIdsCountDownPerSlot)
{
    Dynamic d;
    // The counter drops before use, so 2100000000 first yields 2099999999. A quick scan draws from
    // slot 0 even for code 1. c.XYZ finds the entry of a.xyz and uses up no number, which leaves
    // 2099999997 for ACC.
    EXPECT_EQ(d.Id(QStringLiteral("a.xyz"), 1, true), 2099999999ULL);
    EXPECT_EQ(d.Id(QStringLiteral("b.qqq"), 1, true), 2099999998ULL);
    EXPECT_EQ(d.Id(QStringLiteral("c.XYZ"), 1, true), 2099999999ULL);
    EXPECT_EQ(d.Id(QStringLiteral("song.acc"), 5, true), 2099999997ULL);
    EXPECT_EQ(CategoryOf(QStringLiteral("song.acc")), kMisc);
    EXPECT_EQ(CategoryOf(QStringLiteral("list.laccdb")), kMisc);

    Dynamic deep;
    // A deep scan picks the slot by code, so one text gets a separate id per file system.
    EXPECT_EQ(deep.Id(QStringLiteral("a.xyz"), 1, false), 2199999999ULL);
    EXPECT_EQ(deep.Id(QStringLiteral("a.xyz"), 2, false), 2399999999ULL);
    EXPECT_EQ(deep.Id(QStringLiteral("a.xyz"), 3, false), 2299999999ULL);
    EXPECT_EQ(deep.Id(QStringLiteral("a.xyz"), 6, false), 2499999999ULL);
    EXPECT_EQ(deep.Id(QStringLiteral("a.xyz"), 7, false), 2599999999ULL);
    EXPECT_EQ(deep.Id(QStringLiteral("a.xyz"), 5, false), 2099999999ULL);

    // Every name ending in a dot shares the dynamic id of the empty text.
    Dynamic dots;
    EXPECT_EQ(CategoryOf(QStringLiteral("name.")), kMisc);
    const unsigned long long first = dots.Id(QStringLiteral("name."), 1, false);
    EXPECT_EQ(dots.Id(QStringLiteral("other."), 1, false), first);
    EXPECT_EQ(dots.tables[1].value(QString()), first);
}

}  // namespace
