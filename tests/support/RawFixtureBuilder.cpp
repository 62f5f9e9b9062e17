/*
 * Builds small camera-RAW files in memory, together with what a reader is expected to find in
 * them. A format's builder lays out header, directories, maker note and picture data through
 * TiffBuilder and notes in a Fixture where the previews landed, the file size and the name text.
 * Directories refer to blocks by name, often before the block is placed; Finish() gives the bytes.
 * The picture data is seeded noise, so equal options give equal files. The order of the Append and
 * Directory calls is the file's layout: moving one changes offsets and what the file ends with.
 */
#include "tests/support/RawFixtureBuilder.h"

#include "tests/support/TiffBuilder.h"

#include <algorithm>

namespace RawFixtureBuilder {

namespace {

using E = TiffBuilder::Entry;
using Entries = std::vector<E>;

// Tag numbers of TIFF, EXIF and DNG. TIFF wants a directory's entries in ascending tag order, so
// the numbers decide where a new entry belongs in the lists below.
enum : uint16_t {
    NewSubfileType = 0x00FE,
    ImageWidth = 0x0100,
    ImageLength = 0x0101,
    BitsPerSample = 0x0102,
    Compression = 0x0103,
    Photometric = 0x0106,
    ImageDescription = 0x010E,
    Make = 0x010F,
    Model = 0x0110,
    StripOffsets = 0x0111,
    SamplesPerPixel = 0x0115,
    StripByteCounts = 0x0117,
    XResolution = 0x011A,
    DateTime = 0x0132,
    TileWidth = 0x0142,
    TileLength = 0x0143,
    TileOffsets = 0x0144,
    TileByteCounts = 0x0145,
    SubIFDs = 0x014A,
    JpegOffset = 0x0201,
    JpegLength = 0x0202,
    Xmp = 0x02BC,
    ExifIfd = 0x8769,
    MakerNote = 0x927C,
    ExifVersion = 0x9000,
    DateTimeOriginal = 0x9003,
    PixelX = 0xA002,
    PixelY = 0xA003,
    CfaRepeatPatternDim = 0x828D,
    CfaPattern = 0x828E,
    DngVersion = 0xC612,
    UniqueCameraModel = 0xC614,
    LinearizationTable = 0xC618,
    DefaultCropSize = 0xC620,
    BaselineExposure = 0xC62A,
    DngPrivateData = 0xC634,
};

// The size of the raw data in nearly all formats here. It divides evenly into the four tiles of
// Dng() (1500 bytes each) and into the 100 x 60 picture of PhoneDng().
const uint32_t kRawBytes = 6000;

// An option left empty takes the format's usual make or model.
QByteArray Or(const QByteArray& given, const char* fallback)
{
    return given.isEmpty() ? QByteArray(fallback) : given;
}

// The camera-RAW name text: (date)Make Model-WxH.
QString NameText(const QByteArray& date, const QByteArray& camera, uint32_t width, uint32_t height)
{
    // The date "2008:05:01 10:20:30" with a camera and 3000 x 2000 gives "(2008-05-01
    // 10-20-30)Make Model-3000x2000".
    QString name;
    if (!date.isEmpty()) {
        name = QLatin1Char('(') + QString::fromUtf8(date) + QLatin1Char(')');
        // Done before the camera is added, so colons in the make or model stay.
        name.replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    name += QString::fromUtf8(camera);
    // A size outside 1 to 9999 in either direction is left out whole; builders pass 0 where the
    // name is to carry no size.
    if (width >= 1 && height >= 1 && width <= 9999 && height <= 9999) {
        // With neither date nor camera the text is the bare size, without a leading dash.
        if (!name.isEmpty())
            name += QLatin1Char('-');
        name += QString::number(width) + QLatin1Char('x') + QString::number(height);
    }
    return name;
}

// The make is kept even when the model repeats it, giving for example "Canon Canon EOS 350D
// DIGITAL".
QByteArray Camera(const QByteArray& make, const QByteArray& model)
{
    return make + ' ' + model;
}

// Fills in the identity alone. The places of the previews, the size and the name text keep the
// Fixture's defaults unless the builder sets them later.
Fixture Start(const QString& format, const QString& extension, const QByteArray& make, const QByteArray& model,
              const QByteArray& date)
{
    Fixture f;
    f.format = format;
    f.extension = extension;
    f.make = make;
    f.model = model;
    f.date = date;
    return f;
}

// Takes the size from the finished bytes, so a builder that expects another size, as Cr2() may,
// must set it after this call.
void Done(Fixture& f, const QByteArray& bytes)
{
    f.bytes = bytes;
    f.size = static_cast<uint64_t>(bytes.size());
}

// The entries of a raw sub-directory with `strips` strips of the data at "rawdata".
Entries RawEntries(const TiffBuilder& b, const Options& o, uint32_t bytes, bool subfile = true)
{
    // Entries are pushed in ascending tag order, which Orf() relies on when it inserts two more by
    // index. The strip references need AppendRawData() on the same builder with the same strip
    // count and byte count.
    Entries e;
    if (subfile)
        e.push_back(b.Long(NewSubfileType, 0));
    e.push_back(b.Long(ImageWidth, o.width));
    e.push_back(b.Long(ImageLength, o.height));
    e.push_back(b.Short(BitsPerSample, 8));
    e.push_back(b.Short(Compression, 1));
    e.push_back(b.Short(Photometric, 32803));
    // Zero or a negative count means one strip; AppendRawData() does the same, so both agree on
    // the names.
    const int strips = std::max(1, o.strips);
    const uint32_t each = bytes / static_cast<uint32_t>(strips);
    if (strips == 1) {
        e.push_back(b.Ref(StripOffsets, QStringLiteral("rawdata")));
        e.push_back(b.Short(SamplesPerPixel, 1));
        e.push_back(b.Long(StripByteCounts, bytes));
    } else {
        // One reference per strip, so the entry's count has to equal the number of names added
        // below.
        E offsets{StripOffsets, 4, static_cast<uint32_t>(strips), QByteArray(), {}, 0};
        std::vector<uint32_t> counts;
        for (int i = 0; i < strips; ++i) {
            offsets.refs << QStringLiteral("strip%1").arg(i);
            // The last strip takes the remainder: 6000 bytes in 7 strips are six of 857 and one of
            // 858.
            counts.push_back(i + 1 == strips ? bytes - each * static_cast<uint32_t>(strips - 1) : each);
        }
        // SamplesPerPixel (0x0115) stands between the offsets (0x0111) and the byte counts
        // (0x0117) to keep the tag order.
        e.push_back(offsets);
        e.push_back(b.Short(SamplesPerPixel, 1));
        e.push_back(b.Longs(StripByteCounts, counts));
    }
    e.push_back(b.Rational(XResolution, {300, 1}));
    return e;
}

// The raw data for RawEntries, with its strip marks.
void AppendRawData(TiffBuilder& b, const Options& o, uint32_t bytes, uint32_t seed)
{
    // Has to split the data exactly as RawEntries() does, or the marks would not meet the byte
    // counts written there.
    const int strips = std::max(1, o.strips);
    const uint32_t each = bytes / static_cast<uint32_t>(strips);
    const uint32_t at = b.Append(RawData(static_cast<int>(bytes), seed), QStringLiteral("rawdata"));
    // Four strips of 6000 bytes get marks at 0, 1500, 3000 and 4500 behind the start. A single
    // strip needs none, as its entry refers to "rawdata" itself.
    for (int i = 0; strips > 1 && i < strips; ++i)
        b.MarkAt(QStringLiteral("strip%1").arg(i), at + each * static_cast<uint32_t>(i));
}

// Describes an embedded JPEG by offset and length. The caller still has to append the JPEG under
// `name` in the same builder, since offsets count within that builder.
Entries JpegPair(const TiffBuilder& b, const QString& name, const QByteArray& jpeg)
{
    return {b.Short(Compression, 6), b.Ref(JpegOffset, name), b.Long(JpegLength, static_cast<uint32_t>(jpeg.size()))};
}

} // namespace

// Noise from a linear congruential generator: the same seed gives the same bytes, and the builders
// use different seeds so that their data differ. The values run from 0x10 to 0x6F, so no JPEG
// marker can turn up in the raw data and be taken for a preview.
QByteArray RawData(int bytes, uint32_t seed)
{
    QByteArray data(bytes, '\0');
    // Unsigned arithmetic wraps at 32 bits, which the generator counts on. Multiplying the seed
    // spreads neighbouring seeds far apart.
    uint32_t x = seed * 2654435761u + 12345u;
    for (int i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        // 0x10 to 0x7F: no marker byte (0xFF), no "II"/"MM" pairs at sector starts matter.
        data[i] = static_cast<char>(0x10 + (x >> 16) % 0x60);
    }
    return data;
}

// Puts an EXIF block right behind the JPEG's start marker: a small TIFF structure with the camera
// in IFD0 and, if given, the thumbnail in IFD1. `jpeg` has to begin with its two-byte start
// marker. Where `thumbnail` is empty, `thumbnailAt` is left as it was.
QByteArray JpegWithExif(const QByteArray& jpeg, const QByteArray& thumbnail, const QByteArray& make,
                        const QByteArray& model, const QByteArray& date, bool bigEndian, Place* thumbnailAt)
{
    TiffBuilder t(bigEndian);
    t.TiffHeader();
    Entries ifd0;
    if (!make.isEmpty())
        ifd0.push_back(t.Ascii(Make, make));
    if (!model.isEmpty())
        ifd0.push_back(t.Ascii(Model, model));
    if (!date.isEmpty())
        ifd0.push_back(t.Ascii(DateTime, date));
    // IFD0 links on to IFD1 only when there is a thumbnail to describe; empty camera fields are
    // left out of IFD0 in the same way.
    t.Directory(QStringLiteral("ifd0"), ifd0, thumbnail.isEmpty() ? QString() : QStringLiteral("ifd1"));
    if (!thumbnail.isEmpty()) {
        t.Directory(QStringLiteral("ifd1"), JpegPair(t, QStringLiteral("thumb"), thumbnail));
        t.Append(thumbnail, QStringLiteral("thumb"));
    }
    const QByteArray tiff = t.Finish();
    // The explicit length keeps the two NULs, at which a plain C string would end.
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray out("\xFF\xD8\xFF\xE1", 4);
    // A JPEG segment's length counts its own two bytes but not the marker, and stands high byte
    // first whatever the EXIF byte order: 300 bytes of content give 302, written 01 2E. Two bytes
    // hold at most 65535, which limits the thumbnail's size.
    const int length = app1.size() + 2;
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    out += app1;
    // The TIFF structure starts at byte 12 of the result: 4 bytes of markers, 2 of length and 6 of
    // "Exif" with its NULs. The place therefore counts from the start of the JPEG, and callers add
    // the JPEG's own offset.
    if (thumbnailAt && !thumbnail.isEmpty())
        *thumbnailAt = {12u + t.Offset(QStringLiteral("thumb")), static_cast<uint32_t>(thumbnail.size())};
    // Drops the start marker of `jpeg`, as `out` already begins with one.
    return out + jpeg.mid(2);
}

// A Nikon file: IFD0 points to one to three sub-directories and to the EXIF directory, whose maker
// note holds the large preview. The small picture lies in the first sub-directory, so with a
// single one there is no thumbnail.
Fixture Nef(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "NIKON CORPORATION"), model = Or(o.model, "NIKON D200");
    Fixture f = Start(QStringLiteral("NEF"), QStringLiteral("NEF"), make, model, o.date);
    const bool be = o.bigEndian;
    TiffBuilder b(be);
    b.TiffHeader();
    QStringList subs;
    // The values 1, 2 and 3 are the ones for which each name listed here gets its directory
    // further down.
    if (o.subIfds == 1)
        subs << QStringLiteral("raw");
    else if (o.subIfds == 2)
        subs << QStringLiteral("sub1") << QStringLiteral("raw");
    else
        subs << QStringLiteral("sub1") << QStringLiteral("raw") << QStringLiteral("sub3");
    Entries ifd0{b.Long(NewSubfileType, 1), b.Ascii(Make, make), b.Ascii(Model, model), b.Ascii(DateTime, o.date),
                 b.Refs(SubIFDs, subs, 13), b.Ref(ExifIfd, QStringLiteral("exif"))};
    // Adds a DNG version to a file that is otherwise not a DNG, for tests of how the type is told.
    // Four bytes fit into the entry itself, so the layout does not move. DngVersion is the highest
    // tag here and goes last.
    if (o.dngMark)
        ifd0.push_back({DngVersion, 1, 4, QByteArray("\x01\x01\x00\x00", 4), {}, 0});
    b.Directory(QStringLiteral("ifd0"), ifd0);

    // Nikon maker note: a header, then a TIFF structure of its own whose
    // offsets count from that structure's first byte.
    TiffBuilder n(be);
    n.TiffHeader();
    n.Directory(QStringLiteral("ifd0"), {n.Undefined(0x0001, "0210"), n.Ascii(0x0004, o.quality + "    "),
                                         n.Ref(0x0011, QStringLiteral("previfd"), 0, 13)});
    n.Directory(QStringLiteral("previfd"), JpegPair(n, QStringLiteral("preview"), p.large));
    n.Append(p.large, QStringLiteral("preview"));
    // The note is finished before the EXIF directory is written, because the entry there needs its
    // size. Its offsets count from behind this 10-byte header.
    const QByteArray note = QByteArray("Nikon\0\x02\x10\0\0", 10) + n.Finish();
    // The note comes either before the EXIF directory or behind the raw data. In the second case
    // the raw data does not end the file, and a reader has to follow the note to find the end.
    if (!o.blocksBehindRaw)
        b.Append(note, QStringLiteral("note"));
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date),
                                         b.Block(MakerNote, 7, static_cast<uint32_t>(note.size()), QStringLiteral("note"))});
    if (o.subIfds >= 2) {
        Entries sub1{b.Long(NewSubfileType, 1)};
        const Entries pair = JpegPair(b, QStringLiteral("thumb"), p.small);
        // NewSubfileType has the lower tag, so the JPEG entries may follow it as they are.
        sub1.insert(sub1.end(), pair.begin(), pair.end());
        b.Directory(QStringLiteral("sub1"), sub1);
        f.thumbnail = {b.Append(p.small, QStringLiteral("thumb")), static_cast<uint32_t>(p.small.size())};
    }
    if (o.subIfds == 3)
        b.Directory(QStringLiteral("sub3"), {b.Long(NewSubfileType, 1), b.Long(ImageWidth, 160), b.Long(ImageLength, 120)});
    b.Directory(QStringLiteral("raw"), RawEntries(b, o, kRawBytes));
    AppendRawData(b, o, kRawBytes, 1);
    if (o.blocksBehindRaw)
        b.Append(note, QStringLiteral("note"));
    const uint32_t noteAt = b.Offset(QStringLiteral("note"));
    // The preview's offset is known within the note's own TIFF structure; adding the 10-byte
    // header and the note's place gives the offset in the file.
    f.preview = {noteAt + 10 + n.Offset(QStringLiteral("preview")), static_cast<uint32_t>(p.large.size())};
    Done(f, b.Finish());
    // With three sub-directories the width goes in as 0, which drops the size from the expected
    // name.
    f.nameText = NameText(o.date, Camera(make, model), o.subIfds == 3 ? 0 : o.width, o.height);
    return f;
}

// A Canon CR2: IFD0 describes the large preview as a strip, IFD1 the thumbnail, and IFD3 the raw
// data. The pictures follow the directories in the order thumbnail, preview, raw data.
Fixture Cr2(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "Canon"), model = Or(o.model, "Canon EOS 350D DIGITAL");
    Fixture f = Start(QStringLiteral("CR2"), QStringLiteral("CR2"), make, model, o.date);
    TiffBuilder b(false);
    // The header takes 16 bytes: the TIFF mark, the offset of IFD0, the "CR" mark with its
    // version, and the offset of IFD3 at byte 12. Both directories are written later and referred
    // to by name.
    b.Append(QByteArray("II\x2A\x00", 4));
    b.AppendRef(QStringLiteral("ifd0"));
    b.Append(QByteArray("CR\x02\x00", 4));
    b.AppendRef(QStringLiteral("ifd3"));
    Entries ifd0{b.Long(ImageWidth, 1536), b.Long(ImageLength, 1024), b.Ascii(Make, make), b.Ascii(Model, model),
                 b.Ref(StripOffsets, QStringLiteral("preview")),
                 b.Long(StripByteCounts, static_cast<uint32_t>(p.large.size())), b.Ascii(DateTime, o.date)};
    if (o.dngMark)
        ifd0.push_back({DngVersion, 1, 4, QByteArray("\x01\x01\x00\x00", 4), {}, 0});
    ifd0.push_back(b.Ref(ExifIfd, QStringLiteral("exif")));
    b.Directory(QStringLiteral("ifd0"), ifd0, QStringLiteral("ifd1"));
    // Canon's maker note is a bare directory whose offsets count from the file start.
    const uint32_t noteAt = b.Directory(QStringLiteral("note"), {b.Long(0x0010, 0x80000189)});
    // Measured straight after the directory was written; anything appended in between would count
    // as part of the note.
    const uint32_t noteBytes = b.Size() - noteAt;
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date),
                                         b.Block(MakerNote, 7, noteBytes, QStringLiteral("note")),
                                         b.Long(PixelX, o.width), b.Long(PixelY, o.height)});
    Entries ifd1 = JpegPair(b, QStringLiteral("thumb"), p.small);
    // Without the RGB image the chain ends at IFD1, and IFD3 is reached through the header alone.
    // With it the chain runs on through IFD2 to IFD3.
    b.Directory(QStringLiteral("ifd1"), ifd1, o.blocksBehindRaw ? QStringLiteral("ifd2") : QString());
    // The small RGB image: 40 x 30 pixels of 16-bit samples, in two strips.
    constexpr uint32_t kRgbStrip = 40 * 15 * 6;
    // One strip is 15 rows of 40 pixels at 6 bytes, 3600 bytes, so the two strips make the 30
    // rows.
    if (o.blocksBehindRaw)
        b.Directory(QStringLiteral("ifd2"), {b.Long(ImageWidth, 40), b.Long(ImageLength, 30), b.Short(Compression, 1),
                                             b.Refs(StripOffsets, {QStringLiteral("rgb1"), QStringLiteral("rgb2")}),
                                             b.Longs(StripByteCounts, {kRgbStrip, kRgbStrip})},
                    QStringLiteral("ifd3"));
    b.Directory(QStringLiteral("ifd3"), {b.Short(Compression, 6), b.Ref(StripOffsets, QStringLiteral("rawdata")),
                                         b.Long(StripByteCounts, kRawBytes)});
    f.thumbnail = {b.Append(p.small, QStringLiteral("thumb")), static_cast<uint32_t>(p.small.size())};
    f.preview = {b.Append(p.large, QStringLiteral("preview")), static_cast<uint32_t>(p.large.size())};
    b.Append(RawData(kRawBytes, 2), QStringLiteral("rawdata"));
    // Placed last, so that the file ends with the RGB strips and not with the raw data.
    if (o.blocksBehindRaw) {
        b.Append(RawData(kRgbStrip, 3), QStringLiteral("rgb1"));
        b.Append(RawData(kRgbStrip, 4), QStringLiteral("rgb2"));
    }
    Done(f, b.Finish());
    f.nameText = o.dngMark ? NameText(o.date, QByteArray(), 0, 0) : NameText(o.date, Camera(make, model), o.width, o.height);
    // With the DNG mark the expected name keeps only the date and the expected size is 0, although
    // the bytes are all there. This has to follow Done(), which sets the real size.
    if (o.dngMark)
        f.size = 0;
    return f;
}

// A Canon CRW, which is no TIFF but a tree of heaps. The root heap holds the raw data, the JPEG,
// the thumbnail and a heap of properties, which in turn holds the camera and EXIF heaps. The inner
// heaps are built first, since the outer records need their sizes. The make is fixed, and no date
// is stored.
Fixture Crw(const Previews& p, const Options& o)
{
    Fixture f = Start(QStringLiteral("CRW"), QStringLiteral("CRW"), "Canon", Or(o.model, "Canon EOS D30"), QByteArray());
    TiffBuilder b(false);
    // The header's length and so the start of the root heap: 2 + 4 + 8 + 4 + 8 bytes. Offsets in
    // root records count from here.
    const uint32_t H = 26;
    b.Append(QByteArray("II", 2) + b.U32(H) + QByteArray("HEAPCCDR", 8) + b.U32(0x00010002) + QByteArray(8, '\0'));
    // Heap records: type, size, offset from the start of the heap holding them.
    auto record = [&b](uint16_t type, uint32_t size, uint32_t offset) { return b.U16(type) + b.U32(size) + b.U32(offset); };
    // A heap is its data, a directory of 10-byte records behind a 2-byte count, and in the last 4
    // bytes the directory's offset within the heap. A reader therefore starts at the heap's end
    // and must know its size.
    auto heap = [&](const QByteArray& data, const std::vector<QByteArray>& records) {
        QByteArray h = data;
        // Keeps the directory at an even offset. The extra byte lies behind the data, so the
        // offsets in the records still hold.
        if (h.size() % 2)
            h += '\0';
        const uint32_t dir = static_cast<uint32_t>(h.size());
        h += b.U16(static_cast<uint16_t>(records.size()));
        for (const QByteArray& r : records)
            h += r;
        return h + b.U32(dir);
    };
    // Camera object: owner name, then make and model.
    const QByteArray makeModel = f.make + '\0' + f.model + '\0';
    const QByteArray camera = heap(QByteArray(32, '\0') + makeModel,
                                   {record(0x0810, 32, 0), record(0x080A, static_cast<uint32_t>(makeModel.size()), 32)});
    // An empty heap is 6 bytes: a count of 0 and a directory offset of 0.
    const QByteArray exif = heap(QByteArray(), {});
    QByteArray fileName("CRW_0042.CRW");
    // The name fills a fixed field of 32 bytes, the size its record gives.
    fileName.append(QByteArray(32 - fileName.size(), '\0'));
    QByteArray info = b.U32(o.width) + b.U32(o.height) + QByteArray(20, '\0');
    // Adds up the parts as they are joined for `props` below: 32 bytes of name and 28 of picture
    // information put the camera heap at 60. With the default model that heap has 78 bytes, so the
    // EXIF heap is at 138. A change in that order needs a change here.
    const uint32_t cameraAt = 32 + 28, exifAt = cameraAt + static_cast<uint32_t>(camera.size());
    // The focal-length record keeps its four values in the record itself.
    const QByteArray focal = b.U16(0x5029) + b.U16(1) + b.U16(0x1031) + b.U16(0x0022) + b.U16(0);
    // The inline record has five 2-byte fields, 10 bytes like the others, so the directory keeps
    // its even steps.
    const QByteArray props = heap(fileName + info + camera + exif,
                                  {focal, record(0x0816, 32, 0), record(0x1810, 28, 32),
                                   record(0x2807, static_cast<uint32_t>(camera.size()), cameraAt),
                                   record(0x300B, static_cast<uint32_t>(exif.size()), exifAt)});
    const uint32_t rawBytes = o.crwRawBytes;
    const QByteArray raw = RawData(static_cast<int>(rawBytes), 3);
    QByteArray data = raw + p.large;
    // Offsets within the root heap, in the order the parts are joined: raw data, JPEG, thumbnail.
    const uint32_t jpegAt = rawBytes, thumbAt = jpegAt + static_cast<uint32_t>(p.large.size());
    data += p.small;
    // An even length puts the property heap at an even offset. The thumbnail's record keeps its
    // true size.
    if (data.size() % 2)
        data += '\0';
    const uint32_t propsAt = static_cast<uint32_t>(data.size());
    data += props;
    const QByteArray root = heap(data, {record(0x2005, rawBytes, 0), record(0x2007, static_cast<uint32_t>(p.large.size()), jpegAt),
                                        record(0x2008, static_cast<uint32_t>(p.small.size()), thumbAt),
                                        record(0x300A, static_cast<uint32_t>(props.size()), propsAt)});
    b.Append(root);
    // Offsets in the heap become offsets in the file by adding the header's 26 bytes.
    f.preview = {H + jpegAt, static_cast<uint32_t>(p.large.size())};
    f.thumbnail = {H + thumbAt, static_cast<uint32_t>(p.small.size())};
    Done(f, b.Finish());
    // The expected name has the stored file name and the make run together, without a model and
    // without a date.
    f.nameText = NameText(QByteArray(), "CRW_0042.CRWCanon", o.width, o.height);
    return f;
}

// An Olympus ORF: a TIFF structure under a mark of its own, with the raw strips described by IFD0,
// the thumbnail by IFD1 and the large preview inside the maker note.
Fixture Orf(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "OLYMPUS IMAGING CORP."), model = Or(o.model, "E-510");
    Fixture f = Start(QStringLiteral("ORF"), QStringLiteral("ORF"), make, model, o.date);
    const bool be = o.bigEndian;
    TiffBuilder b(be);
    // Takes the place of the usual TIFF mark; the offset of IFD0 follows at byte 4 as in TIFF.
    b.Append(be ? QByteArray("MMOR", 4) : QByteArray("IIRO", 4));
    b.AppendRef(QStringLiteral("ifd0"));
    Entries ifd0 = RawEntries(b, o, kRawBytes, false);
    // Without NewSubfileType the first five entries end at Photometric (0x0106). Indices 5 and 6
    // thus put make (0x010F) and model (0x0110) before StripOffsets (0x0111), in tag order.
    ifd0.insert(ifd0.begin() + 5, b.Ascii(Make, make));
    ifd0.insert(ifd0.begin() + 6, b.Ascii(Model, model));
    ifd0.push_back(b.Ascii(DateTime, o.date));
    ifd0.push_back(b.Ref(ExifIfd, QStringLiteral("exif")));
    b.Directory(QStringLiteral("ifd0"), ifd0, QStringLiteral("ifd1"));
    b.Directory(QStringLiteral("ifd1"), JpegPair(b, QStringLiteral("thumb"), p.small));
    f.thumbnail = {b.Append(p.small, QStringLiteral("thumb")), static_cast<uint32_t>(p.small.size())};
    // Olympus maker note: offsets count from the maker note's first byte.
    TiffBuilder n(be, QByteArray("OLYMPUS\0", 8) + (be ? QByteArray("MM\x00\x03", 4) : QByteArray("II\x03\x00", 4)));
    n.Directory(QStringLiteral("dir"), {n.Undefined(0x0000, "0100"), n.Block(0x0100, 7, static_cast<uint32_t>(p.large.size()), QStringLiteral("preview"))});
    const uint32_t previewIn = n.Append(p.large, QStringLiteral("preview"));
    const QByteArray note = n.Finish();
    const uint32_t noteAt = b.Append(note, QStringLiteral("note"));
    // `previewIn` counts from the note's first byte, its 12-byte header included, so nothing but
    // the note's place is added.
    f.preview = {noteAt + previewIn, static_cast<uint32_t>(p.large.size())};
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date),
                                         b.Block(MakerNote, 7, static_cast<uint32_t>(note.size()), QStringLiteral("note"))});
    AppendRawData(b, o, kRawBytes, 4);
    Done(f, b.Finish());
    f.nameText = NameText(o.date, Camera(make, model), o.width, o.height);
    return f;
}

// A Pentax PEF, big-endian whatever the options say. The thumbnail is referred to from the maker
// note and the preview from IFD2, so a reader has to look in both places. The raw data is a single
// strip; the `strips` option has no effect.
Fixture Pef(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "PENTAX Corporation"), model = Or(o.model, "PENTAX K10D");
    Fixture f = Start(QStringLiteral("PEF"), QStringLiteral("PEF"), make, model, o.date);
    TiffBuilder b(true);
    b.TiffHeader();
    Entries ifd0{b.Long(ImageWidth, o.width), b.Long(ImageLength, o.height), b.Short(Compression, 65535),
                 b.Ascii(Make, make), b.Ascii(Model, model), b.Ref(StripOffsets, QStringLiteral("rawdata")),
                 b.Long(StripByteCounts, kRawBytes), b.Ascii(DateTime, o.date)};
    if (o.dngMark)
        ifd0.push_back({DngVersion, 1, 4, QByteArray("\x01\x01\x00\x00", 4), {}, 0});
    ifd0.push_back(b.Ref(ExifIfd, QStringLiteral("exif")));
    b.Directory(QStringLiteral("ifd0"), ifd0, QStringLiteral("ifd1"));
    // Pentax maker note: "AOC", a NUL and the byte order, then a directory
    // whose offsets count from the file start.
    const uint32_t noteAt = b.Append(QByteArray("AOC\0MM", 6), QStringLiteral("note"));
    b.Directory(QString(), {b.Long(0x0003, static_cast<uint32_t>(p.small.size())), b.Ref(0x0004, QStringLiteral("thumb"))});
    // The header and its directory. The thumbnail that the directory points to lies outside the
    // note, which works because the offsets count from the file start.
    const uint32_t noteBytes = b.Size() - noteAt;
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date),
                                         b.Block(MakerNote, 7, noteBytes, QStringLiteral("note"))});
    // Has no picture data; it stands between IFD0 and the preview's directory, so the chain must
    // be followed to its third member.
    b.Directory(QStringLiteral("ifd1"), {b.Long(NewSubfileType, 1), b.Long(ImageWidth, 160)}, QStringLiteral("ifd2"));
    b.Directory(QStringLiteral("ifd2"), JpegPair(b, QStringLiteral("preview"), p.large));
    f.thumbnail = {b.Append(p.small, QStringLiteral("thumb")), static_cast<uint32_t>(p.small.size())};
    b.Append(RawData(kRawBytes, 5), QStringLiteral("rawdata"));
    // Appended behind the raw data, so the preview ends the file.
    f.preview = {b.Append(p.large, QStringLiteral("preview")), static_cast<uint32_t>(p.large.size())};
    Done(f, b.Finish());
    f.nameText = NameText(o.date, Camera(make, model), o.width, o.height);
    return f;
}

// A Sony SR2: IFD0 names the large preview directly and the raw sub-directory by reference, and
// IFD1 holds the thumbnail. Both JPEGs come before the raw data, which ends the file.
Fixture Sr2(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "SONY"), model = Or(o.model, "DSC-R1");
    Fixture f = Start(QStringLiteral("SR2"), QStringLiteral("SR2"), make, model, o.date);
    TiffBuilder b(false);
    b.TiffHeader();
    Entries ifd0{b.Ascii(Make, make), b.Ascii(Model, model), b.Ascii(DateTime, o.date),
                 b.Ref(SubIFDs, QStringLiteral("raw"), 0, 13), b.Ref(JpegOffset, QStringLiteral("preview")),
                 b.Long(JpegLength, static_cast<uint32_t>(p.large.size()))};
    if (o.dngMark)
        ifd0.push_back({DngVersion, 1, 4, QByteArray("\x01\x01\x00\x00", 4), {}, 0});
    b.Directory(QStringLiteral("ifd0"), ifd0, QStringLiteral("ifd1"));
    b.Directory(QStringLiteral("ifd1"), JpegPair(b, QStringLiteral("thumb"), p.small));
    b.Directory(QStringLiteral("raw"), RawEntries(b, o, kRawBytes));
    f.thumbnail = {b.Append(p.small, QStringLiteral("thumb")), static_cast<uint32_t>(p.small.size())};
    f.preview = {b.Append(p.large, QStringLiteral("preview")), static_cast<uint32_t>(p.large.size())};
    AppendRawData(b, o, kRawBytes, 6);
    Done(f, b.Finish());
    f.nameText = NameText(o.date, Camera(make, model), o.width, o.height);
    return f;
}

// A Sony SRF: IFD0 describes the raw strip itself, without a sub-directory, and IFD1 holds the
// large preview. The small picture is not used, so the fixture has no thumbnail.
Fixture Srf(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "SONY"), model = Or(o.model, "DSC-F828");
    Fixture f = Start(QStringLiteral("SRF"), QStringLiteral("SRF"), make, model, o.date);
    TiffBuilder b(false);
    b.TiffHeader();
    Entries ifd0{b.Long(ImageWidth, o.width), b.Long(ImageLength, o.height), b.Ascii(Make, make),
                 b.Ascii(Model, model), b.Ref(StripOffsets, QStringLiteral("rawdata")),
                 b.Long(StripByteCounts, kRawBytes), b.Ascii(DateTime, o.date), b.Ref(ExifIfd, QStringLiteral("exif"))};
    if (o.dngMark)
        ifd0.push_back({DngVersion, 1, 4, QByteArray("\x01\x01\x00\x00", 4), {}, 0});
    b.Directory(QStringLiteral("ifd0"), ifd0, QStringLiteral("ifd1"));
    b.Directory(QStringLiteral("ifd1"), JpegPair(b, QStringLiteral("preview"), p.large));
    f.preview = {b.Append(p.large, QStringLiteral("preview")), static_cast<uint32_t>(p.large.size())};
    // Sony's maker note; the raw strip follows it directly.
    TiffBuilder n(false, QByteArray("SONY DSC \0\0\0", 12));
    n.Directory(QString(), {n.Long(0x2000, 0)});
    // Finished before the EXIF directory, which needs the note's size, although the note is placed
    // after it.
    const QByteArray note = n.Finish();
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date),
                                         b.Block(MakerNote, 7, static_cast<uint32_t>(note.size()), QStringLiteral("note"))});
    b.Append(note, QStringLiteral("note"));
    b.Append(RawData(kRawBytes, 7), QStringLiteral("rawdata"));
    Done(f, b.Finish());
    f.nameText = NameText(o.date, Camera(make, model), o.width, o.height);
    return f;
}

// A Kodak file of the big-endian kind. From two sub-directories on, the first describes the JPEG
// and the second the raw data; otherwise the raw one stands alone and no JPEG is stored.
Fixture KodakDcr(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "Kodak"), model = Or(o.model, "DCS Pro 14N");
    Fixture f = Start(QStringLiteral("KDC"), QStringLiteral("KDC"), make, model, o.date);
    TiffBuilder b(true);
    b.TiffHeader();
    QStringList subs{QStringLiteral("raw")};
    if (o.subIfds >= 2)
        subs = QStringList{QStringLiteral("jpeg"), QStringLiteral("raw")};
    b.Directory(QStringLiteral("ifd0"), {b.Long(NewSubfileType, 0), b.Ascii(Make, make), b.Ascii(Model, model),
                                         b.Ascii(DateTime, o.date), b.Refs(SubIFDs, subs, 4)});
    if (o.subIfds >= 2)
        b.Directory(QStringLiteral("jpeg"), {b.Long(NewSubfileType, 1), b.Ref(StripOffsets, QStringLiteral("preview")),
                                             b.Long(StripByteCounts, static_cast<uint32_t>(p.large.size()))});
    b.Directory(QStringLiteral("raw"), RawEntries(b, o, kRawBytes));
    if (o.subIfds >= 2)
        b.Append(p.large, QStringLiteral("preview"));
    AppendRawData(b, o, kRawBytes, 8);
    // With two sub-directories the file ends one byte past the raw strip.
    if (o.subIfds >= 2)
        b.Append(QByteArray(1, '\0'), QString(), 1);
    Done(f, b.Finish());
    // The place expected for the preview is the whole file, from byte 0 on, not the embedded JPEG.
    // It needs the size that Done() has just set. The name text stays unset.
    f.preview = {0, static_cast<uint32_t>(f.size)};
    return f;
}

// The little-endian Kodak kind, with a format name of its own but the same extension. The fixture
// expects no preview place and no name text.
Fixture KodakKdc(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "EASTMAN KODAK COMPANY"), model = Or(o.model, "KODAK DC50 ZOOM CAMERA");
    Fixture f = Start(QStringLiteral("KDCIntel"), QStringLiteral("KDC"), make, model, o.date);
    TiffBuilder b(false);
    b.TiffHeader();
    b.Directory(QStringLiteral("ifd0"), {b.Ascii(Make, make), b.Ascii(Model, model), b.Ascii(DateTime, o.date),
                                         b.Ref(JpegOffset, QStringLiteral("preview")),
                                         b.Long(JpegLength, static_cast<uint32_t>(p.large.size()))});
    // No directory entry refers to this data. A reader meets the file's end through the JPEG,
    // which is placed last.
    b.Append(RawData(kRawBytes, 9), QStringLiteral("rawdata"));
    b.Append(p.large, QStringLiteral("preview"));
    Done(f, b.Finish());
    return f;
}

// A Fuji RAF: a fixed header with a table of offsets, then a whole JPEG with EXIF, then the sensor
// data. Numbers in the header are big-endian; the byte order option changes the EXIF block inside
// the JPEG.
Fixture Raf(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "FUJIFILM"), model = Or(o.model, "FinePix S5000");
    Fixture f = Start(QStringLiteral("RAF"), QStringLiteral("RAF"), make, model, o.date);
    Place thumb;
    const QByteArray jpeg = JpegWithExif(p.large, p.small, make, model, o.date, o.bigEndian, &thumb);
    TiffBuilder b(true);
    QByteArray head = QByteArray("FUJIFILMCCD-RAW 0201FF383501");
    QByteArray name = model;
    // The model fills a field of 32 bytes and must not be longer.
    name.append(QByteArray(32 - name.size(), '\0'));
    head += name + "0100" + QByteArray(20, '\0');
    // The embedded JPEG follows the header; unless placed, the EXIF byte order decides where it starts.
    const uint32_t jpegAt = o.rafJpegAt != 0 ? o.rafJpegAt : o.bigEndian ? 108 : 148;
    // The table stands before the parts it describes, so their places are added up here by hand,
    // starting from the JPEG's size.
    const uint32_t cfaHeaderAt = jpegAt + static_cast<uint32_t>(jpeg.size());
    const uint32_t cfaHeaderBytes = 4;
    const uint32_t cfaAt = cfaHeaderAt + cfaHeaderBytes;
    QByteArray table = b.U32(jpegAt) + b.U32(static_cast<uint32_t>(jpeg.size())) + b.U32(cfaHeaderAt)
                       + b.U32(cfaHeaderBytes) + b.U32(cfaAt) + b.U32(kRawBytes);
    head += table;
    // The header and table take 28 + 32 + 4 + 20 + 24 = 108 bytes. A JPEG at 108 follows at once,
    // one at 148 after 40 zero bytes; `rafJpegAt` must not be below 108.
    head.append(QByteArray(static_cast<int>(jpegAt) - head.size(), '\0'));
    // Alignment 1 in these calls rules out padding, which would move the parts away from the
    // offsets already in the table when the JPEG has an odd length.
    b.Append(head, QString(), 1);
    b.Append(jpeg, QString(), 1);
    b.Append(QByteArray(4, '\0'), QString(), 1);
    b.Append(RawData(kRawBytes, 10), QString(), 1);
    Done(f, b.Finish());
    f.preview = {jpegAt, static_cast<uint32_t>(jpeg.size())};
    // `thumb` counts from the start of the JPEG, so the JPEG's place is added.
    f.thumbnail = {jpegAt + thumb.offset, thumb.length};
    f.nameText = NameText(o.date, Camera(make, model), 0, 0);
    return f;
}

// A Sigma X3F: a header, a row of sections and, towards the end, a directory of them. The last
// section lies behind the directory, and the final 4 bytes give the directory's offset, so a
// reader starts from the file's end.
Fixture X3f(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "SIGMA"), model = Or(o.model, "SIGMA SD10");
    Fixture f = Start(QStringLiteral("X3F"), QStringLiteral("X3F"), make, model, o.date);
    Place thumb;
    const QByteArray jpeg = JpegWithExif(p.large, p.small, make, model, o.date, o.bigEndian, &thumb);
    TiffBuilder b(false);
    // Header of file version 2.1: 40 bytes, the white-balance text, the extended header.
    b.Append(QByteArray("FOVb", 4) + b.U32(0x00020001) + QByteArray(16, '\x11') + b.U32(0) + b.U32(o.width)
             + b.U32(o.height) + b.U32(0) + QByteArray(32 + 160, '\0'));
    // A section has a 28-byte header, 8 of mark and version and five numbers, with the data behind
    // it.
    auto image = [&b](uint32_t type, uint32_t format, uint32_t width, uint32_t height, const QByteArray& data) {
        return QByteArray("SECi\x00\x00\x02\x00", 8) + b.U32(type) + b.U32(format) + b.U32(width) + b.U32(height)
               + b.U32(0) + data;
    };
    // Section 0: the JPEG preview; 1 to 4: small sections; 5: the last one.
    std::vector<std::pair<uint32_t, uint32_t>> sections;
    // The two zero bytes count in the section's size but not in the expected preview length.
    const QByteArray preview = image(2, 18, o.width / 4, o.height / 4, jpeg + QByteArray(2, '\0'));
    sections.push_back({b.Append(preview, QString(), 4), static_cast<uint32_t>(preview.size())});
    for (int i = 0; i < 4; ++i) {
        const QByteArray small = image(2, 3, 8, 8, RawData(64, 20 + i));
        sections.push_back({b.Append(small, QString(), 4), static_cast<uint32_t>(small.size())});
    }
    const uint32_t directoryAt = b.Mark(QStringLiteral("dir"), 4);
    // The directory must list a section that is written after it, so the place is worked out
    // ahead: 12 bytes of head and six entries of 12 make 84. That is a multiple of 4, so the
    // alignment adds nothing in between.
    const uint32_t lastAt = directoryAt + 12 + 12 * 6;
    // 28 bytes of section header and the 44 bytes of data appended below.
    sections.push_back({lastAt, 72});
    QByteArray directory = QByteArray("SECd\x00\x00\x02\x00", 8) + b.U32(6);
    for (size_t i = 0; i < sections.size(); ++i)
        directory += b.U32(sections[i].first) + b.U32(sections[i].second) + (i == 0 ? QByteArray("IMA2") : QByteArray("IMAG"));
    b.Append(directory, QString(), 4);
    b.Append(image(2, 3, 4, 4, RawData(44, 30)), QString(), 4);
    b.Append(b.U32(directoryAt), QString(), 4);
    Done(f, b.Finish());
    // Skips the section header to reach the JPEG itself.
    f.preview = {sections[0].first + 28, static_cast<uint32_t>(jpeg.size())};
    f.nameText = NameText(o.date, Camera(make, model), o.width / 4, o.height / 4);
    return f;
}

// A Sony ARW, laid out like the SR2 but with an EXIF directory. The raw data is again last.
Fixture Arw(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "SONY"), model = Or(o.model, "DSLR-A700");
    Fixture f = Start(QStringLiteral("ARW"), QStringLiteral("ARW"), make, model, o.date);
    TiffBuilder b(false);
    b.TiffHeader();
    Entries ifd0{b.Long(NewSubfileType, 1), b.Ascii(Make, make), b.Ascii(Model, model), b.Ascii(DateTime, o.date),
                 b.Ref(SubIFDs, QStringLiteral("raw"), 0, 13), b.Ref(JpegOffset, QStringLiteral("preview")),
                 b.Long(JpegLength, static_cast<uint32_t>(p.large.size())), b.Ref(ExifIfd, QStringLiteral("exif"))};
    if (o.dngMark)
        ifd0.push_back({DngVersion, 1, 4, QByteArray("\x01\x01\x00\x00", 4), {}, 0});
    b.Directory(QStringLiteral("ifd0"), ifd0, QStringLiteral("ifd1"));
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date)});
    b.Directory(QStringLiteral("ifd1"), JpegPair(b, QStringLiteral("thumb"), p.small));
    b.Directory(QStringLiteral("raw"), RawEntries(b, o, kRawBytes));
    f.thumbnail = {b.Append(p.small, QStringLiteral("thumb")), static_cast<uint32_t>(p.small.size())};
    f.preview = {b.Append(p.large, QStringLiteral("preview")), static_cast<uint32_t>(p.large.size())};
    AppendRawData(b, o, kRawBytes, 11);
    Done(f, b.Finish());
    // No size is expected in the name, although the raw sub-directory states one.
    f.nameText = NameText(o.date, Camera(make, model), 0, 0);
    return f;
}

// A DNG as phone cameras write it: the raw image described by IFD0 itself,
// no sub-directories, an EXIF directory, and (unless left out) BaselineExposure
// (a signed rational stored after IFD0) among the DNG tags.
Fixture PhoneDng(const Options& o)
{
    // Stores no preview, so both places in the fixture keep their defaults.
    const QByteArray make = Or(o.make, "Google"), model = Or(o.model, "Pixel 3");
    Fixture f = Start(QStringLiteral("DNG"), QStringLiteral("DNG"), make, model, o.date);
    TiffBuilder b(o.bigEndian);
    b.TiffHeader();
    // A picture of 8-bit samples that the raw data fills: readers decode it.
    Options raw = o;
    // 100 x 60 pixels of one byte are exactly the 6000 bytes of data; the width and height options
    // are not used.
    raw.width = 100;
    raw.height = kRawBytes / raw.width;
    Entries ifd0 = RawEntries(b, raw, kRawBytes);
    for (const E& e : Entries{b.Ascii(Make, make), b.Ascii(Model, model), b.Ascii(DateTime, o.date),
                              b.Shorts(CfaRepeatPatternDim, {2, 2}), {CfaPattern, 1, 4, QByteArray("\x00\x01\x01\x02", 4), {}, 0},
                              b.Ref(ExifIfd, QStringLiteral("exif")), {DngVersion, 1, 4, QByteArray("\x01\x04\x00\x00", 4), {}, 0},
                              b.Ascii(UniqueCameraModel, make + ' ' + model), b.Rational(DefaultCropSize, {raw.width, 1, raw.height, 1})})
        ifd0.push_back(e);
    // A signed rational of -1/2. Its 8 bytes do not fit into the entry, so leaving it out also
    // changes what is stored behind the directory.
    if (o.baselineExposure)
        ifd0.push_back({BaselineExposure, 10, 1, b.U32(static_cast<uint32_t>(-1)) + b.U32(2), {}, 0});
    // The entries above were added behind those of RawEntries(), so make (0x010F), for one, stands
    // after XResolution (0x011A) until this sort.
    std::sort(ifd0.begin(), ifd0.end(), [](const E& a, const E& c) { return a.tag < c.tag; });
    b.Directory(QStringLiteral("ifd0"), ifd0);
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date)});
    // `o` serves as well as `raw` here, because the strip count is the same in both and the size
    // is not read.
    AppendRawData(b, o, kRawBytes, 13);
    Done(f, b.Finish());
    f.nameText = NameText(o.date, Camera(make, model), raw.width, raw.height);
    return f;
}

// A DNG as a converter writes it: IFD0 holds the camera data and points to a raw sub-directory and
// a preview sub-directory, while the original maker note, with the thumbnail, is kept in a private
// block.
Fixture Dng(const Previews& p, const Options& o)
{
    // The other layout altogether; the preview pictures are not used there.
    if (o.rawInIfd0)
        return PhoneDng(o);
    const QByteArray make = Or(o.make, "Canon"), model = Or(o.model, "Canon EOS 350D DIGITAL");
    Fixture f = Start(QStringLiteral("DNG"), QStringLiteral("DNG"), make, model, o.date);
    const bool be = o.bigEndian;
    TiffBuilder b(be);
    b.TiffHeader();
    const QByteArray xmp("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta>");
    // The camera maker note kept by the converter: "Adobe", "MakN", its
    // length, the original byte order and offset, then the note itself.
    TiffBuilder n(be);
    n.TiffHeader();
    n.Directory(QStringLiteral("ifd0"), {n.Undefined(0x0001, "0210"), n.Ref(0x0011, QStringLiteral("previfd"), 0, 13)});
    n.Directory(QStringLiteral("previfd"), JpegPair(n, QStringLiteral("thumb"), p.small));
    n.Append(p.small, QStringLiteral("thumb"));
    const QByteArray note = QByteArray("Nikon\0\x02\x10\0\0", 10) + n.Finish();
    TiffBuilder bigEndian(true);
    // The numbers in this wrapper are big-endian whatever the file's byte order. The length counts
    // the 2 bytes of byte order and 4 of offset besides the note, hence the 6.
    const QByteArray privateData = QByteArray("Adobe\0MakN", 10) + bigEndian.U32(static_cast<uint32_t>(note.size() + 6))
                                   + (be ? QByteArray("MM") : QByteArray("II")) + bigEndian.U32(0x1000) + note;
    b.Directory(QStringLiteral("ifd0"),
                {b.Long(NewSubfileType, 1), b.Ascii(Make, make), b.Ascii(Model, model), b.Ascii(DateTime, o.date),
                 b.Refs(SubIFDs, {QStringLiteral("raw"), QStringLiteral("prev")}, 13),
                 b.Block(Xmp, 1, static_cast<uint32_t>(xmp.size()), QStringLiteral("xmp")),
                 b.Ref(ExifIfd, QStringLiteral("exif")), {DngVersion, 1, 4, QByteArray("\x01\x01\x00\x00", 4), {}, 0},
                 b.Block(DngPrivateData, 1, static_cast<uint32_t>(privateData.size()), QStringLiteral("private"))});
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date)});
    const uint32_t privateAt = b.Append(privateData, QStringLiteral("private"));
    b.Append(xmp, QStringLiteral("xmp"));
    // 30 bytes lie before the note's own TIFF structure: 10 of names, 4 of length, 2 of byte
    // order, 4 of offset and the note's 10-byte header.
    f.thumbnail = {privateAt + 30 + n.Offset(QStringLiteral("thumb")), static_cast<uint32_t>(p.small.size())};
    uint32_t width = 0, height = 0;
    if (o.tiles) {
        // Four tiles; the linearization table follows the tile tables.
        Entries raw{b.Long(NewSubfileType, 0), b.Long(ImageWidth, o.width), b.Long(ImageLength, o.height),
                    b.Short(BitsPerSample, 8), b.Short(Compression, 1), b.Short(Photometric, 32803),
                    b.Short(SamplesPerPixel, 1), b.Long(TileWidth, o.width / 2), b.Long(TileLength, o.height / 2)};
        // The tiles use the strip names, so that AppendRawData() can mark them.
        E offsets{TileOffsets, 4, 4, QByteArray(), {}, 0};
        for (int i = 0; i < 4; ++i)
            offsets.refs << QStringLiteral("strip%1").arg(i);
        raw.push_back(offsets);
        raw.push_back(b.Longs(TileByteCounts, {kRawBytes / 4, kRawBytes / 4, kRawBytes / 4, kRawBytes / 4}));
        raw.push_back(b.Shorts(LinearizationTable, {0, 64, 128, 255}));
        raw.push_back(b.Rational(DefaultCropSize, {o.width, 1, o.height, 1}));
        b.Directory(QStringLiteral("raw"), raw);
        // The size is expected in the name for tiles alone; with strips it stays 0 and is left
        // out.
        width = o.width;
        height = o.height;
    } else {
        b.Directory(QStringLiteral("raw"), RawEntries(b, o, kRawBytes));
    }
    b.Directory(QStringLiteral("prev"), {b.Long(NewSubfileType, 1), b.Short(Compression, 7),
                                         b.Ref(StripOffsets, QStringLiteral("preview")),
                                         b.Long(StripByteCounts, static_cast<uint32_t>(p.large.size()))});
    // Tiles need exactly the four marks strip0 to strip3, whatever strip count the options ask
    // for.
    Options strips = o;
    if (o.tiles)
        strips.strips = 4;
    AppendRawData(b, strips, kRawBytes, 12);
    f.preview = {b.Append(p.large, QStringLiteral("preview")), static_cast<uint32_t>(p.large.size())};
    Done(f, b.Finish());
    f.nameText = NameText(o.date, Camera(make, model), width, height);
    return f;
}

// A Panasonic RW2: a TIFF-like file whose IFD0 holds a complete JPEG as the value of one tag, and
// the raw data as a strip at the end of the file.
Fixture Rw2(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "Panasonic"), model = Or(o.model, "DMC-G1");
    Fixture f = Start(QStringLiteral("RW2"), QStringLiteral("RW2"), make, model, o.date);
    Place thumb;
    const QByteArray jpeg = JpegWithExif(p.large, p.small, make, model, o.date, o.bigEndian, &thumb);
    TiffBuilder b(false);
    // The header is 4 + 4 + 16 = 24 bytes, which is the 0x18 written as the offset of IFD0.
    b.Append(QByteArray("IIU\x00", 4) + b.U32(0x18) + QByteArray(16, '\0'));
    b.Directory(QStringLiteral("ifd0"),
                {b.Undefined(0x0001, "0340"), b.Short(0x0002, static_cast<uint16_t>(o.width)),
                 b.Short(0x0003, static_cast<uint16_t>(o.height)),
                 b.Block(0x002E, 7, static_cast<uint32_t>(jpeg.size()), QStringLiteral("jpeg")),
                 b.Ascii(Make, make), b.Ascii(Model, model), b.Ref(StripOffsets, QStringLiteral("rawdata")),
                 b.Long(StripByteCounts, kRawBytes), b.Ref(ExifIfd, QStringLiteral("exif"))});
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date)});
    const uint32_t jpegAt = b.Append(jpeg, QStringLiteral("jpeg"));
    b.Append(RawData(kRawBytes, 13), QStringLiteral("rawdata"));
    Done(f, b.Finish());
    // The expected preview is the small picture inside the embedded JPEG's EXIF block, not that
    // JPEG itself.
    f.preview = {jpegAt + thumb.offset, thumb.length};
    f.nameText = NameText(o.date, Camera(make, model), o.width, o.height);
    return f;
}

// A Leaf MOS: a big-endian TIFF whose previews and camera data lie in a chain of named packets
// under one tag. The raw data is a single tile and ends the file.
Fixture Mos(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "Leaf"), model = Or(o.model, "Aptus 75");
    Fixture f = Start(QStringLiteral("MOS"), QStringLiteral("MOS"), make, model, QByteArray());
    TiffBuilder b(true);
    // A packet has a 52-byte header: 8 of mark and version, a name field of 40 and the data's
    // length. Names must fit the 40 bytes.
    auto packet = [&b](const char* name, const QByteArray& data) {
        QByteArray title(name);
        title.append(QByteArray(40 - title.size(), '\0'));
        return QByteArray("PKTS\x00\x00\x00\x01", 8) + title + b.U32(static_cast<uint32_t>(data.size())) + data;
    };
    // The camera profile holds packets of its own.
    const QByteArray first = packet("camera_profile", packet("CamProf_name", model));
    const QByteArray second = packet("JPEG_preview_info", QByteArray("1024 768"));
    const QByteArray third = packet("JPEG_preview_data", p.large);
    const QByteArray packets = first + second + third;
    b.TiffHeader();
    b.Directory(QStringLiteral("ifd0"),
                {b.Long(ImageWidth, o.width), b.Long(ImageLength, o.height), b.Short(BitsPerSample, 16),
                 b.Short(Compression, 1), b.Ascii(Make, make), b.Ascii(Model, model), b.Short(SamplesPerPixel, 1),
                 b.Long(TileWidth, o.width), b.Long(TileLength, o.height), b.Ref(TileOffsets, QStringLiteral("rawdata")),
                 b.Long(TileByteCounts, kRawBytes),
                 b.Block(0x8606, 7, static_cast<uint32_t>(packets.size()), QStringLiteral("packets"))});
    const uint32_t packetsAt = b.Append(packets, QStringLiteral("packets"));
    b.Append(RawData(kRawBytes, 14), QStringLiteral("rawdata"));
    Done(f, b.Finish());
    // The JPEG starts behind the first two packets and the third one's header. With the default
    // model these are 112, 60 and 52 bytes, so it lies 224 bytes into the block.
    f.preview = {packetsAt + static_cast<uint32_t>(first.size() + second.size()) + 52, static_cast<uint32_t>(p.large.size())};
    // Neither date nor camera is expected, so the name is the size alone.
    f.nameText = NameText(QByteArray(), QByteArray(), o.width, o.height);
    return f;
}

// An Epson ERF: the raw data lies in a sub-directory, and the large preview is referred to from
// the maker note but stored at the end of the file.
Fixture Erf(const Previews& p, const Options& o)
{
    const QByteArray description = "EPSON DSC Image", model = Or(o.model, "R-D1");
    Fixture f = Start(QStringLiteral("ERF"), QStringLiteral("ERF"), Or(o.make, "SEIKO EPSON CORP."), model, o.date);
    TiffBuilder b(o.bigEndian);
    b.TiffHeader();
    b.Directory(QStringLiteral("ifd0"),
                {b.Long(NewSubfileType, 1), b.Ascii(ImageDescription, description), b.Ascii(Make, f.make),
                 b.Ascii(Model, model), b.Ascii(DateTime, o.date), b.Ref(SubIFDs, QStringLiteral("raw"), 0, 13),
                 b.Ref(ExifIfd, QStringLiteral("exif"))});
    // Epson maker note: an 8-byte header, then a directory whose offsets count from the file start.
    const uint32_t noteAt = b.Append(QByteArray("EPSON\0\x01\0", 8), QStringLiteral("note"));
    b.Directory(QString(), {b.Longs(0x0200, {0, 0, 0}),
                            b.Block(0x0280, 7, static_cast<uint32_t>(p.large.size()), QStringLiteral("preview"))});
    // Covers the 8-byte header and what the directory call wrote; the preview comes later and is
    // not part of the note.
    const uint32_t noteBytes = b.Size() - noteAt;
    b.Directory(QStringLiteral("exif"), {b.Undefined(ExifVersion, "0221"), b.Ascii(DateTimeOriginal, o.date),
                                         b.Block(MakerNote, 7, noteBytes, QStringLiteral("note"))});
    b.Directory(QStringLiteral("raw"), RawEntries(b, o, kRawBytes));
    AppendRawData(b, o, kRawBytes, 15);
    f.preview = {b.Append(p.large, QStringLiteral("preview")), static_cast<uint32_t>(p.large.size())};
    Done(f, b.Finish());
    // The image description stands where other formats have the make.
    f.nameText = NameText(o.date, Camera(description, model), 0, 0);
    return f;
}

// A Mamiya MEF: IFD0 describes the small picture as a strip and the sub-directory the raw data,
// which ends the file. The fixture states no place for a preview, and the large picture is not
// used.
Fixture Mef(const Previews& p, const Options& o)
{
    const QByteArray make = Or(o.make, "Mamiya"), model = Or(o.model, "ZD");
    Fixture f = Start(QStringLiteral("MEF"), QStringLiteral("MEF"), make, model, o.date);
    TiffBuilder b(true);
    b.TiffHeader();
    b.Directory(QStringLiteral("ifd0"),
                {b.Long(NewSubfileType, 1), b.Long(ImageWidth, 160), b.Long(ImageLength, 120), b.Ascii(Make, make),
                 b.Ascii(Model, model), b.Ref(StripOffsets, QStringLiteral("thumb")),
                 b.Long(StripByteCounts, static_cast<uint32_t>(p.small.size())), b.Ascii(DateTime, o.date),
                 b.Ref(SubIFDs, QStringLiteral("raw"), 0, 13)});
    b.Directory(QStringLiteral("raw"), RawEntries(b, o, kRawBytes));
    b.Append(p.small, QStringLiteral("thumb"));
    AppendRawData(b, o, kRawBytes, 16);
    Done(f, b.Finish());
    f.nameText = NameText(o.date, Camera(make, model), o.width, o.height);
    return f;
}

// A Nikon NRW with a fixed make and model. IFD0 points to the small JPEG and a sub-directory to
// the large one, which takes the place of raw data.
Fixture Nrw(const Previews& p, const Options& o)
{
    Fixture f = Start(QStringLiteral("NRW"), QStringLiteral("NRW"), "NIKON", "COOLPIX P6000", o.date);
    TiffBuilder b(false);
    b.TiffHeader();
    b.Directory(QStringLiteral("ifd0"),
                {b.Long(NewSubfileType, 1), b.Ascii(Make, f.make), b.Ascii(Model, f.model), b.Ascii(DateTime, o.date),
                 b.Ref(SubIFDs, QStringLiteral("sub"), 0, 13), b.Ref(JpegOffset, QStringLiteral("thumb")),
                 b.Long(JpegLength, static_cast<uint32_t>(p.small.size()))});
    b.Directory(QStringLiteral("sub"), {b.Long(NewSubfileType, 0), b.Ref(JpegOffset, QStringLiteral("picture")),
                                        b.Long(JpegLength, static_cast<uint32_t>(p.large.size()))});
    // The small JPEG of IFD0 is the expected preview here, not the large picture.
    f.preview = {b.Append(p.small, QStringLiteral("thumb")), static_cast<uint32_t>(p.small.size())};
    b.Append(p.large, QStringLiteral("picture"));
    Done(f, b.Finish());
    return f;
}

// Joins frames of 120000 bytes, the size of a 525-line DV frame. Each begins with the same 4 bytes
// and goes on with noise from its own seed, so no two neighbours are alike; a count of 0 gives an
// empty result.
QByteArray DvStream(int frames)
{
    QByteArray dv;
    for (int i = 0; i < frames; ++i) {
        QByteArray frame = RawData(120000, 40 + static_cast<uint32_t>(i));
        // Overwrites the first 4 bytes in place, so the frame keeps its length.
        frame.replace(0, 4, QByteArray("\x1F\x07\x00\x3F", 4));
        dv += frame;
    }
    return dv;
}

} // namespace RawFixtureBuilder
