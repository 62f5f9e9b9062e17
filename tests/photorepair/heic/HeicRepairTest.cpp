// HEIC repair on photos written by the test-side writer in both box orders,
// with tiles cut from heif-enc output (or fake tiles where only their bytes
// matter), and on heif-enc's own files; outputs are compared with bytes
// worked out from the stored rows and read back with heif-info, heif-convert
// and ImageMagick.

#include "photorepair/engine/jpg_repair.h"
#include "photorepair/heic/HeicState.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "platform/tools/ToolRunner.h"
#include "tests/photorepair/engine/RepairFixture.h"
#include "tests/photorepair/heic/HeicInputs.h"
#include "tests/photorepair/heic/HeicWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using HeicWriter::Order;

namespace {

struct Rebuilt
{
    bool parsed = false;
    QString name;
    bool listed = false;
    QByteArray bytes;
};

QString RepairedPath(const ZuderazTalwickApp& app, const QString& name)
{
    return app.m_TempFolderPath + "HEIC_Repaired/" + name;
}

Rebuilt FromTemplates(ZuderazTalwickApp& app, const QString& path)
{
    Rebuilt r;
    jpg_repair engine(app);
    r.parsed = engine.Heic(path);
    if (r.parsed) {
        r.name = engine.writeFileWithoutRef(path);
        r.listed = engine.WriteFileData(r.name);
    }
    if (r.listed)
        r.bytes = ReadAll(RepairedPath(app, r.name));
    return r;
}

Rebuilt FromSample(ZuderazTalwickApp& app, const QString& damaged, const QString& sample)
{
    Rebuilt r;
    jpg_repair engine(app);
    r.name = engine.writeFileWithRef(damaged, sample);
    r.listed = engine.WriteFileData(r.name);
    if (r.listed)
        r.bytes = ReadAll(RepairedPath(app, r.name));
    return r;
}

HeicWriter::Photo MakePhoto(Order order, QList<QByteArray> units, unsigned entries, unsigned grid)
{
    HeicWriter::Photo photo;
    photo.order = order;
    photo.units = std::move(units);
    photo.entryCount = entries;
    photo.gridId = grid;
    photo.hvcC = RealHvcC();
    photo.columns = unsigned(photo.units.size());
    return photo;
}

// Six real tiles, 3 by 2, in the layout the stored rows give back byte for
// byte (N = 40, grid item 36).
HeicWriter::Photo StoredLayoutPhoto(int firstTile)
{
    QList<QByteArray> units = RealTiles(firstTile + 6).mid(firstTile);
    HeicWriter::Photo photo = MakePhoto(Order::Iphone, units, 40, 36);
    photo.columns = 3;
    photo.rows = 2;
    photo.storedLayout = true;
    return photo;
}

// Pixels of a HEIC as heif-convert writes them (an empty path when it fails).
QString Decoded(const QString& heic, const QString& png)
{
    const ToolOutput out = ToolRunner::Run("heif-convert", {heic, png});
    return out.exitCode == 0 && QFileInfo::exists(png) ? png : QString();
}

// The tiles ImageMagick drew, `first` on, side by side as the grid holds them.
QString TilesSideBySide(int first, int columns, int rows, const QString& png)
{
    QStringList montage;
    for (int i = first; i < first + columns * rows; ++i)
        montage << HeicFixture(QString("tile-%1.png").arg(i % 8));
    montage << "-tile" << QString("%1x%2").arg(columns).arg(rows) << "-geometry" << "+0+0" << png;
    return ToolRunner::Run("montage", montage).exitCode == 0 ? png : QString();
}

// heif-info lists the grid of `columns` by `rows` tiles as the primary image
// `grid`, and heif-convert decodes it to the tiles from `first` on.
void ExpectReadable(const QString& heic, unsigned grid, int first, int columns, int rows)
{
    int code = -1;
    const QString info = HeifInfo(heic, &code);
    EXPECT_EQ(code, 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QString("image: %1x%2 (id=%3), primary").arg(64 * columns).arg(64 * rows).arg(grid)))
        << info.toStdString();
    const QString decoded = Decoded(heic, heic + ".png");
    ASSERT_FALSE(decoded.isEmpty());
    const QString tiles = TilesSideBySide(first, columns, rows, heic + ".tiles.png");
    ASSERT_FALSE(tiles.isEmpty());
    EXPECT_GT(Psnr(decoded, tiles), 30.0);
}

quint64 SizeAt(const QByteArray& bytes, int at, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Boxes from `from` to `to` follow one another by their sizes and end
// exactly at `to`; their types in order.
QStringList WalkBoxes(const QByteArray& bytes, int from, int to)
{
    QStringList types;
    int at = from;
    while (at < to) {
        if (at + 8 > to) {
            ADD_FAILURE() << "box head cut at " << at;
            return types;
        }
        quint64 size = SizeAt(bytes, at, 4);
        if (size == 1 && at + 16 <= to)
            size = SizeAt(bytes, at + 8, 8);
        types << QString::fromLatin1(bytes.mid(at + 4, 4));
        if (size < 8 || quint64(to - at) < size) {
            ADD_FAILURE() << types.last().toStdString() << " at " << at << " says " << size << " bytes";
            return types;
        }
        at += int(size);
    }
    return types;
}

// The rebuilt file is "ftyp", "meta" and "mdat", each as long as its size
// says, and the boxes inside "meta" fill it exactly.
void ExpectBoxesFit(const QByteArray& file)
{
    EXPECT_EQ(WalkBoxes(file, 0, file.size()), QStringList({"ftyp", "meta", "mdat"}));
    const int meta = 24;
    const int metaEnd = meta + int(SizeAt(file, meta, 4));
    ASSERT_LE(metaEnd, file.size());
    const QStringList inside = WalkBoxes(file, meta + 12, metaEnd);
    EXPECT_EQ(inside.value(inside.size() - 1), "iloc") << inside.join(",").toStdString();
}

class HeicRepair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        PrepareRun(app);
    }

    QString Put(const QString& name, const QByteArray& bytes)
    {
        const QString path = work.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(WriteAll(path, bytes));
        return path;
    }

    QStringList HeicOutputs() const
    {
        return QDir(app.m_TempFolderPath + "HEIC_Repaired").entryList(QDir::Files);
    }

    ZuderazTalwickApp app;
    QTemporaryDir work;
};

struct CensusCase
{
    int tiles;
    std::set<int> flags;
};

// The census counts tiles by their slice headers, steps over other NAL units,
// records sizes of the first 435 tiles and picks the categories of the count.
TEST_F(HeicRepair, CensusCountsTilesAndSetsTheCategoriesOfTheCount)
{
    using namespace HeicLayout;
    const CensusCase cases[] = {
        {48, {standard}},
        {25, {square_selfieIphone_OR_FullPhotoAndroid, FullPhoto}},
        {36, {square_Iphone_OR_selfieThreeRatioFour_Android, selfie_Three_Ratio_Four}},
        {22, {FullPhoto_selfie}},
        {433, {High_MP_Camera}},
        {30, {}},
        {500, {}},
    };
    for (const CensusCase& c : cases) {
        SCOPED_TRACE(c.tiles);
        QList<QByteArray> units = FakeTiles(c.tiles);
        // A parameter-set unit between two tiles is no tile.
        units.insert(3, QByteArray::fromHex("4401c172b46240"));
        HeicWriter::Layout layout;
        const QString path = Put("census.heic", HeicWriter::Write(MakePhoto(Order::Android, units, c.tiles + 2,
                                                                           c.tiles + 1), &layout));
        jpg_repair engine(app);
        EXPECT_EQ(engine.CheckingImageType(path), unsigned(c.tiles));
        const HeicState& state = engine.HeicFileState();
        for (int f = 0; f < Count; ++f)
            EXPECT_EQ(state.m_HeicLayoutFlags[f], c.flags.count(f) ? 1 : 0) << "flag " << f;
        for (int i = 0; i < HeicState::TileSizeEntries; ++i)
            ASSERT_EQ(state.m_nTileSize[i], i < c.tiles ? layout.tileSizes[i] : 0u) << "tile " << i;
    }
    // Classifying a second file leaves only its own category.
    jpg_repair engine(app);
    engine.CheckingImageType(Put("a.heic", HeicWriter::Write(MakePhoto(Order::Android, FakeTiles(48), 50, 49))));
    engine.CheckingImageType(Put("b.heic", HeicWriter::Write(MakePhoto(Order::Android, FakeTiles(22), 24, 23))));
    EXPECT_EQ(engine.HeicFileState().m_HeicLayoutFlags[HeicLayout::standard], 0);
    EXPECT_EQ(engine.HeicFileState().m_HeicLayoutFlags[HeicLayout::FullPhoto_selfie], 1);
    EXPECT_EQ(engine.CheckingImageType(work.filePath("missing.heic")), 0u);
}

struct ParseCase
{
    const char* what;
    QByteArray file;
    bool parsed;
    int order; // 1 iPhone, 2 Android
};

TEST_F(HeicRepair, ParseRecognisesTheTwoBoxOrdersOnly)
{
    HeicWriter::Layout iphoneLayout;
    const QByteArray iphone = HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(48), 51, 49), &iphoneLayout);
    HeicWriter::Photo androidPhoto = MakePhoto(Order::Android, FakeTiles(22), 24, 22);
    HeicWriter::Layout androidLayout;
    const QByteArray android = HeicWriter::Write(androidPhoto, &androidLayout);
    androidPhoto.idatBeforeIref = true;
    const QByteArray androidIdatFirst = HeicWriter::Write(androidPhoto);

    QByteArray noFtyp = iphone;
    noFtyp.replace(iphoneLayout.ftypType, 4, "free");
    QByteArray noIloc = iphone;
    noIloc.replace(iphoneLayout.ilocType, 4, "xxxx");
    QByteArray androidNoIloc = android;
    androidNoIloc.replace(androidLayout.ilocType, 4, "\0\0\0\0");

    const ParseCase cases[] = {
        {"iPhone order", iphone, true, 1},
        {"Android order", android, true, 2},
        {"Android order, idat before iref", androidIdatFirst, true, 2},
        {"eight bytes before ftyp", QByteArray(8, 'x') + iphone, false, 0},
        {"ftyp destroyed", noFtyp, false, 0},
        {"iloc destroyed", noIloc, false, 0},
        {"Android iloc destroyed", androidNoIloc, false, 0},
        {"unlisted tile count", HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(30), 33, 31)), false, 0},
        {"heif-enc's own order", ReadAll(HeicFixture("photo.heic")), false, 0},
        {"empty file", QByteArray(), false, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        jpg_repair engine(app);
        EXPECT_EQ(engine.Heic(Put("parse.heic", c.file)), c.parsed);
        const HeicState& state = engine.HeicFileState();
        EXPECT_EQ(state.scanHeader_Iphone, c.order == 1 ? 1 : 0);
        EXPECT_EQ(state.scanHeader_Android, c.order == 2 ? 1 : 0);
        EXPECT_EQ(state.bHeicSliceFound, c.parsed ? 1 : 0);
        // A failed parse keeps no stream open.
        EXPECT_EQ(state.m_HeicInFile != nullptr, c.parsed);
    }
    jpg_repair engine(app);
    EXPECT_FALSE(engine.Heic(work.filePath("missing.heic")));
    EXPECT_FALSE(engine.Heic(Put("thirty.heic", HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(30), 33, 31)))));
    EXPECT_EQ(engine.HeicFileState().bHeicScanFlag, 1);
}

struct RebuildCase
{
    const char* what;
    Order order;
    int tiles;
    StoredRow row;
    int af84Tile; // index of a tile opening with 28 01 AF 84, or -1
    // The stored "iloc" head and grid entry as hex, where checked literally.
    const char* ilocHead = nullptr;
    const char* gridEntry = nullptr;
};

// The rebuilt file equals the bytes worked out from the stored rows: the
// header for the counted tiles and behind it the tiles.
TEST_F(HeicRepair, TemplateRebuildWritesTheStoredRowsBytes)
{
    const RebuildCase cases[] = {
        {"iPhone, 48 tiles, N = 51", Order::Iphone, 48, {51, 49, 48}, -1, "00000320696c6f63010000004400" "0031",
         "00310001000000010000000000000008"},
        {"iPhone, 48 tiles, N = 55", Order::Iphone, 48, {55, 49, 48}, -1},
        {"iPhone selfie, 6 tiles, N = 38", Order::Iphone, 6, {38, 36, 6}, -1},
        {"iPhone selfie, 6 tiles, N = 9", Order::Iphone, 6, {9, 7, 6}, -1},
        {"iPhone selfie, 35 tiles, N = 40", Order::Iphone, 35, {40, 36, 35}, -1},
        {"Android, 22 tiles, N = 24", Order::Android, 22, {24, 22, 21}, -1},
        {"Android full photo, 51 tiles, N = 27", Order::Android, 51, {27, 25, 24}, -1},
        {"Android, 49 tiles, one 28 01 AF 84", Order::Android, 49, {51, 49, 48}, 10},
        {"Android high resolution, 433 tiles, N = 435", Order::Android, 433, {435, 433, 432}, -1,
         "00001b20696c6f63010000004400" "01b1", "01b10001000000010000000000000008"},
    };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> units = FakeTiles(c.tiles);
        if (c.af84Tile >= 0)
            units[c.af84Tile].replace(0, 4, HeicWriter::Pattern(0x28, 1, 0xAF, 0x84));
        HeicWriter::Layout layout;
        QByteArray file = HeicWriter::Write(MakePhoto(c.order, units, c.row.entryCount, c.row.gridItem), &layout);
        // Fewer "iinf" entries than items: the count field says N all the same.
        const int iinf = file.indexOf(layout.iinf) + 12;
        file[iinf] = layout.iinf[12] = char(c.row.entryCount >> 8);
        file[iinf + 1] = layout.iinf[13] = char(c.row.entryCount);
        QList<QByteArray> copied;
        for (const QByteArray& unit : units)
            if (!unit.startsWith(HeicWriter::Pattern(0x28, 1, 0xAF, 0x84)) && copied.size() < c.tiles - 1)
                copied.append(unit);
        const QString path = Put("IMG_0001.HEIC", file);
        app.m_RepairedPathList.clear();
        const Rebuilt r = FromTemplates(app, path);
        ASSERT_TRUE(r.parsed);
        EXPECT_EQ(r.name, "IMG_0001.heic");
        ASSERT_TRUE(r.listed);
        EXPECT_EQ(app.m_RepairedPathList, QStringList{r.name});
        const QByteArray expected = ExpectedRebuild(layout, layout, file, c.order, c.row, copied);
        EXPECT_EQ(r.bytes.size(), expected.size());
        EXPECT_TRUE(r.bytes == expected);
        ExpectBoxesFit(r.bytes);
        if (c.ilocHead) {
            const int iloc = r.bytes.indexOf("iloc") - 4;
            ASSERT_GT(iloc, 0);
            EXPECT_EQ(r.bytes.mid(iloc, 16).toHex(), QByteArray(c.ilocHead));
            EXPECT_EQ(r.bytes.mid(iloc + 16 * (1 + c.row.tileItems), 16).toHex(), QByteArray(c.gridEntry));
            // "pitm" names the grid
            const int pitm = r.bytes.indexOf("pitm");
            EXPECT_EQ(r.bytes.mid(pitm + 8, 2).toHex(), QByteArray(c.gridEntry).left(4));
        }
        QFile::remove(RepairedPath(app, r.name));
    }
}

// A damaged copy of a photo in the stored layout, its "ftyp" brands, "pitm"
// and item locations wiped, is rebuilt with measured sizes, which heif-info
// lists and heif-convert decodes to the tiles drawn.
TEST_F(HeicRepair, StoredLayoutPhotoIsRebuiltReadable)
{
    HeicWriter::Layout layout;
    const QByteArray sound = HeicWriter::Write(StoredLayoutPhoto(0), &layout);
    ASSERT_FALSE(sound.isEmpty());
    {
        SCOPED_TRACE("sound photo");
        ExpectReadable(Put("sound.heic", sound), 36, 0, 3, 2);
    }
    QByteArray damaged = sound;
    damaged.replace(layout.ftypType + 4, 16, QByteArray(16, '\0'));
    damaged[layout.pitmType + 9] = 5;
    damaged.replace(layout.ilocType + 4, 8 + 16 * 7, QByteArray(8 + 16 * 7, '\0'));
    ASSERT_NE(damaged, sound);
    const Rebuilt r = FromTemplates(app, Put("IMG_1.HEIC", damaged));
    ASSERT_TRUE(r.listed);
    EXPECT_EQ(r.name, "IMG_1.heic");
    EXPECT_TRUE(r.bytes == ExpectedRebuild(layout, layout, sound, Order::Iphone, {40, 36, 6}));
    ExpectBoxesFit(r.bytes);
    SCOPED_TRACE("rebuilt photo");
    ExpectReadable(RepairedPath(app, r.name), 36, 0, 3, 2);
}

struct ReadableCase
{
    const char* what;
    Order order;
    int tiles;          // tile units, thumbnail included
    unsigned gridTiles; // 0: all
    int columns, rows;
    StoredRow row;
    bool unitBetweenTiles = false; // a unit that is no tile after the third tile
};

// Photos of real tiles in both orders whose item locations and "meta" size
// were wiped: every rebuild, from the stored rows and from a sample of the
// same layout, is listed by heif-info and decodes to the tiles drawn, also
// where a unit that is no tile lies among the tiles.
TEST_F(HeicRepair, RebuiltPhotosAreReadAndDecodedByLibheif)
{
    const ReadableCase cases[] = {
        {"iPhone, 48 tiles, N = 51", Order::Iphone, 48, 0, 8, 6, {51, 49, 48}},
        {"iPhone selfie, 6 tiles, N = 9", Order::Iphone, 6, 0, 3, 2, {9, 7, 6}},
        {"iPhone square, 36 tiles, N = 39", Order::Iphone, 36, 0, 6, 6, {39, 37, 36}},
        {"Android, 21 tiles and a thumbnail", Order::Android, 22, 21, 7, 3, {24, 22, 21}},
        {"Android 3:4, 48 tiles and a thumbnail", Order::Android, 49, 48, 8, 6, {51, 49, 48}},
        {"iPhone selfie, a unit that is no tile among the tiles", Order::Iphone, 6, 0, 3, 2, {9, 7, 6}, true},
    };
    for (const ReadableCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeicWriter::Photo photo = MakePhoto(c.order, RealTiles(c.tiles), c.row.entryCount, c.row.gridItem);
        if (c.unitBetweenTiles)
            photo.units.insert(3, QByteArray::fromHex("4e0105ff0a0b0c0d80"));
        photo.gridTiles = c.gridTiles;
        photo.columns = unsigned(c.columns);
        photo.rows = unsigned(c.rows);
        HeicWriter::Layout layout;
        const QByteArray sound = HeicWriter::Write(photo, &layout);
        const QString soundPath = Put("sound.heic", sound);
        {
            SCOPED_TRACE("sound photo");
            ExpectReadable(soundPath, c.row.gridItem, 0, c.columns, c.rows);
        }
        QByteArray damaged = sound;
        const int metaSize = layout.metaType - 4;
        damaged.replace(metaSize, 4, QByteArray(4, '\0'));
        const int ilocBody = layout.ilocType + 4;
        damaged.replace(ilocBody, 8 + 16 * (c.tiles + 1), QByteArray(8 + 16 * (c.tiles + 1), '\0'));

        const Rebuilt fromRows = FromTemplates(app, Put("IMG_2.HEIC", damaged));
        ASSERT_TRUE(fromRows.listed);
        ExpectBoxesFit(fromRows.bytes);
        {
            SCOPED_TRACE("rebuilt from the stored rows");
            ExpectReadable(RepairedPath(app, fromRows.name), c.row.gridItem, 0, c.columns, c.rows);
        }
        const Rebuilt fromSample = FromSample(app, Put("IMG_3.HEIC", damaged), soundPath);
        ASSERT_TRUE(fromSample.listed);
        ExpectBoxesFit(fromSample.bytes);
        {
            SCOPED_TRACE("rebuilt with a sample");
            ExpectReadable(RepairedPath(app, fromSample.name), c.row.gridItem, 0, c.columns, c.rows);
        }
        QFile::remove(RepairedPath(app, fromRows.name));
        QFile::remove(RepairedPath(app, fromSample.name));
    }
}

// heif-info lists the items of every sound photo the writer makes.
TEST_F(HeicRepair, HeifInfoListsEverySoundGeneratedPhoto)
{
    // af84: one tile opens with 28 01 AF 84 (no picture then); the 433 tiles
    // stand in one row, wider than heif-info decodes.
    struct Shape { Order order; int tiles, columns, rows; bool af84, decodes; };
    const Shape shapes[] = {
        {Order::Iphone, 48, 8, 6, false, true}, {Order::Android, 49, 7, 7, true, false},
        {Order::Android, 22, 11, 2, false, true}, {Order::Iphone, 25, 5, 5, false, true},
        {Order::Iphone, 36, 6, 6, false, true}, {Order::Android, 51, 17, 3, false, true},
        {Order::Android, 433, 433, 1, false, false}, {Order::Iphone, 30, 6, 5, false, true},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.tiles);
        HeicWriter::Photo photo = MakePhoto(s.order, RealTiles(s.tiles), unsigned(s.tiles + 3), unsigned(s.tiles + 1));
        if (s.af84)
            photo.units[5].replace(0, 4, HeicWriter::Pattern(0x28, 1, 0xAF, 0x84));
        photo.columns = unsigned(s.columns);
        photo.rows = unsigned(s.rows);
        const QString path = Put("listed.heic", HeicWriter::Write(photo));
        int code = -1;
        const QString info = HeifInfo(path, &code);
        EXPECT_TRUE(info.contains(QString("image: %1x%2 (id=%3), primary")
                                      .arg(64 * s.columns).arg(64 * s.rows).arg(s.tiles + 1)))
            << info.toStdString();
        if (s.decodes) {
            EXPECT_EQ(code, 0) << info.toStdString();
        }
    }
    // The six-tile grid decodes to the tiles ImageMagick drew, side by side.
    HeicWriter::Photo grid = MakePhoto(Order::Iphone, RealTiles(6), 9, 7);
    grid.columns = 3;
    grid.rows = 2;
    ExpectReadable(Put("grid.heic", HeicWriter::Write(grid)), 7, 0, 3, 2);
}

// The sample gives the box order and the item boxes; the damaged photo its
// tiles, counted anew, and its name.
TEST_F(HeicRepair, SampleRebuildUsesTheSamplesBoxes)
{
    HeicWriter::Layout layout;
    const QByteArray sound = HeicWriter::Write(StoredLayoutPhoto(0), &layout);
    QByteArray damaged = sound;
    damaged.replace(0, 12, QByteArray(12, '\0'));
    damaged.replace(layout.ilocType - 4, 24, QByteArray(24, '\0'));
    const QString damagedPath = Put("IMG_0002.HEIC", damaged);
    {
        jpg_repair engine(app);
        EXPECT_FALSE(engine.Heic(damagedPath));
    }
    // Another photo of the same device and layout, with other tiles.
    const QString samplePath = Put("sample.heic", HeicWriter::Write(StoredLayoutPhoto(2)));
    const Rebuilt same = FromSample(app, damagedPath, samplePath);
    ASSERT_TRUE(same.listed);
    EXPECT_EQ(same.name, "IMG_0002.HEIC");
    EXPECT_TRUE(same.bytes == ExpectedRebuild(layout, layout, sound, Order::Iphone, {40, 36, 6}));
    {
        SCOPED_TRACE("rebuilt with the sample");
        ExpectReadable(RepairedPath(app, same.name), 36, 0, 3, 2);
    }
    QFile::remove(RepairedPath(app, same.name));

    // A sample whose tiles are of another size: its property boxes are used.
    HeicWriter::Photo other = StoredLayoutPhoto(2);
    other.tileWidth = 128;
    HeicWriter::Layout otherLayout;
    const QString otherPath = Put("other.heic", HeicWriter::Write(other, &otherLayout));
    const Rebuilt r = FromSample(app, damagedPath, otherPath);
    ASSERT_TRUE(r.listed);
    EXPECT_TRUE(r.bytes == ExpectedRebuild(otherLayout, layout, damaged, Order::Iphone, {40, 36, 6}));
    EXPECT_TRUE(r.bytes.contains(otherLayout.iprp));
    QFile::remove(RepairedPath(app, r.name));

    // An Android sample for an iPhone photo of 49 tiles: the Android row and
    // the Android tile copy.
    QList<QByteArray> units = FakeTiles(49);
    HeicWriter::Layout iphoneLayout;
    QByteArray iphone = HeicWriter::Write(MakePhoto(Order::Iphone, units, 52, 50), &iphoneLayout);
    iphone.replace(iphoneLayout.ftypType, 4, "xxxx");
    HeicWriter::Layout androidLayout;
    const QString androidSample = Put("android.heic", HeicWriter::Write(MakePhoto(Order::Android, FakeTiles(49), 51, 49),
                                                                       &androidLayout));
    const Rebuilt crossed = FromSample(app, Put("IMG_3.HEIC", iphone), androidSample);
    ASSERT_TRUE(crossed.listed);
    EXPECT_TRUE(crossed.bytes == ExpectedRebuild(androidLayout, iphoneLayout, iphone, Order::Android, {51, 49, 48},
                                                 units.mid(0, 48)));
}

struct NothingCase
{
    const char* what;
    QByteArray damaged;
    QByteArray sample; // empty: the template rebuild
};

// Whatever cannot be rebuilt leaves no file and no listed name: a row that
// does not take N, a category without a row in the order, a sample in
// neither order, missing or giant boxes, no tiles.
TEST_F(HeicRepair, UnrebuildablePhotosLeaveNothing)
{
    const QByteArray n50 = HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(48), 50, 49));
    const QByteArray standardAndroid = HeicWriter::Write(MakePhoto(Order::Android, FakeTiles(48), 51, 49));
    const QByteArray sound = HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(48), 51, 49));
    const NothingCase cases[] = {
        {"N = 50 for 48 tiles", n50, {}},
        {"standard photo in the Android order", standardAndroid, {}},
        {"sample that is no HEIC", sound, ReadAll(HeicFixture("photo.heic"))},
        {"sample with N = 50", sound, n50},
        {"sample in the Android order for a standard photo", sound, standardAndroid},
        {"sample that cannot be opened", sound, QByteArray("-")},
    };
    for (const NothingCase& c : cases) {
        SCOPED_TRACE(c.what);
        app.m_RepairedPathList.clear();
        const QString damaged = Put("IMG_7.HEIC", c.damaged);
        Rebuilt r;
        if (c.sample.isEmpty()) {
            r = FromTemplates(app, damaged);
        } else {
            const QString sample = c.sample == "-" ? work.filePath("missing.heic") : Put("sample.heic", c.sample);
            r = FromSample(app, damaged, sample);
        }
        EXPECT_FALSE(r.listed);
        EXPECT_TRUE(app.m_RepairedPathList.isEmpty());
        EXPECT_TRUE(HeicOutputs().isEmpty()) << HeicOutputs().join(",").toStdString();
    }
}

// Lengths and sizes from the file never lead a read or an allocation past
// its end: a giant "idat" size leaves that box out, a unit whose inner bytes
// look like a tile with a giant length ends the Android copy with the tiles
// copied before it, a truncated photo is counted anew and refused.
TEST_F(HeicRepair, HostileLengthsEndAtTheEndOfTheFile)
{
    QList<QByteArray> units = FakeTiles(22);
    units.insert(8, QByteArray::fromHex("4e01fffffff0") + HeicWriter::Pattern(0x28, 1, 0xAF, 0x80));
    HeicWriter::Layout layout;
    QByteArray android = HeicWriter::Write(MakePhoto(Order::Android, units, 24, 22), &layout);
    const int idat = android.indexOf(layout.idat);
    ASSERT_GT(idat, 0);
    android.replace(idat, 4, QByteArray::fromHex("7ffffff0"));
    const QString hostile = Put("hostile.HEIC", android);
    Rebuilt r;
    EXPECT_LE(LargestAllocationDuring([&] { r = FromTemplates(app, hostile); }), AllocationCeiling(android));
    ASSERT_TRUE(r.listed);
    HeicWriter::Layout withoutIdat = layout;
    withoutIdat.idat.clear();
    EXPECT_TRUE(r.bytes == ExpectedRebuild(withoutIdat, layout, android, Order::Android, {24, 22, 21},
                                           units.mid(0, 8)));
    ExpectBoxesFit(r.bytes);

    const QByteArray whole = HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(48), 51, 49), &layout);
    for (int cut : {layout.firstTile + 100, layout.firstTile + 2, layout.ilocType, 20}) {
        SCOPED_TRACE(cut);
        const QString cutFile = Put("IMG_8.HEIC", whole.left(cut));
        Rebuilt cutRebuilt;
        EXPECT_LE(LargestAllocationDuring([&] { cutRebuilt = FromTemplates(app, cutFile); }),
                  AllocationCeiling(whole.left(cut)));
        EXPECT_FALSE(cutRebuilt.listed);
    }
    EXPECT_EQ(HeicOutputs(), QStringList{"hostile.heic"});
}

int OpenDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// A thousand failed parses leave no descriptor open and no flag for the
// photo after them.
TEST_F(HeicRepair, FailedParsesLeaveNothingBehind)
{
    HeicWriter::Layout layout;
    QByteArray noIloc = HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(48), 51, 49), &layout);
    noIloc.replace(layout.ilocType, 4, "xxxx");
    const QString failing[] = {
        Put("a.heic", noIloc),
        Put("b.heic", HeicWriter::Write(MakePhoto(Order::Android, FakeTiles(30), 32, 30))),
    };
    const QString iphone = Put("c.heic", HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(48), 51, 49)));
    const int before = OpenDescriptors();
    jpg_repair engine(app);
    for (int i = 0; i < 1000; ++i) {
        if (i % 100 == 0) {
            ASSERT_TRUE(engine.Heic(iphone));
        }
        ASSERT_FALSE(engine.Heic(failing[i % 2]));
        const HeicState& state = engine.HeicFileState();
        ASSERT_EQ(state.scanHeader_Iphone, 0);
        ASSERT_EQ(state.scanHeader_Android, 0);
        ASSERT_EQ(state.m_HeicInFile, nullptr);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    // The sample parse too starts from clear flags.
    engine.HeicRef(iphone);
    EXPECT_EQ(engine.HeicFileState().scanHeader_Iphone, 1);
    engine.HeicRef(failing[0]);
    EXPECT_EQ(engine.HeicFileState().scanHeader_Iphone, 0);
    EXPECT_EQ(engine.HeicFileState().scanHeader_Android, 0);
}

// Two photos of one name from two folders keep both outputs; a link planted
// under the output name is not followed.
TEST_F(HeicRepair, OutputsNeverOverwriteAndNeverFollowLinks)
{
    const QByteArray photo = HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(48), 51, 49));
    const Rebuilt first = FromTemplates(app, Put("one/IMG_1.HEIC", photo));
    const Rebuilt second = FromTemplates(app, Put("two/IMG_1.HEIC", photo));
    EXPECT_EQ(first.name, "IMG_1.heic");
    EXPECT_EQ(second.name, "IMG_1 (2).heic");
    EXPECT_EQ(app.m_RepairedPathList, (QStringList{"IMG_1.heic", "IMG_1 (2).heic"}));
    EXPECT_TRUE(first.bytes == second.bytes);

    const QString target = work.filePath("target");
    ASSERT_TRUE(WriteAll(target, "keep"));
    ASSERT_TRUE(QFile::link(target, RepairedPath(app, "IMG_5.heic")));
    const Rebuilt linked = FromTemplates(app, Put("IMG_5.HEIC", photo));
    EXPECT_EQ(linked.name, "IMG_5 (2).heic");
    EXPECT_EQ(ReadAll(target), QByteArray("keep"));
}

// The repair job's dispatch parses a HEIC and writes nothing itself; a stop
// request ends a rebuild with nothing written.
TEST_F(HeicRepair, DispatchAndStop)
{
    const QByteArray photo = HeicWriter::Write(MakePhoto(Order::Iphone, FakeTiles(48), 51, 49));
    app.m_CurrentFilePath = Put("IMG_9.HEIC", photo);
    jpg_repair(app).repairing(QString());
    EXPECT_TRUE(app.m_RepairedPathList.isEmpty());

    app.bStopFlag = 1;
    const Rebuilt r = FromTemplates(app, Put("IMG_9.HEIC", photo));
    EXPECT_FALSE(r.parsed);
    EXPECT_TRUE(HeicOutputs().isEmpty());
}

} // namespace
