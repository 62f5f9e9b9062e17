/*
 * Recognises file types by fixed bytes in the first sector of their data. One constant table pairs
 * extensions with byte patterns. A caller first turns an extension into a row index and then tests
 * any number of sectors against that index, so the search by name is done once per file and not
 * once per sector. The index is a plain position in the table and means nothing outside it.
 */
#include "recovery/filesystems/fat/FatDeletedSignatures.h"

#include <QStringList>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes at an offset; every part of an alternative must match.
struct Part
{
    unsigned int offset;
    std::string bytes;
};
using Alternative = std::vector<Part>;

// The inner lists are an AND of their parts, the outer list is an OR: the 3g2 row needs both
// "ftyp" at 4 and "3gp" at 8, while either of the two tiff byte orders is enough.
struct Row
{
    QStringList extensions;
    std::vector<Alternative> alternatives;
};

// Takes the literal as an array so that embedded zero bytes count, where a const char* constructor
// would stop at the first. N includes the terminator, hence N - 1: "II*\x00" is an array of 5 and
// yields 4 bytes, the last one zero.
template <size_t N>
std::string B(const char (&text)[N])
{
    return std::string(text, N - 1);
}

std::vector<Alternative> Boxes()
{
    // Offset 4, because a box opens with a four-byte size and its type name follows. Each name
    // becomes an alternative of its own, so a file may begin with any one of them.
    std::vector<Alternative> boxes;
    for (const char* box : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "pict", "uuid", "meta", "meco",
                            "junk", "pdin", "moof", "mfra"})
        boxes.push_back({{4, std::string(box, 4)}});
    return boxes;
}

// The shared lists come before the table because its initialiser copies them into the rows. As
// function statics they are built once, at the first call, so the returned reference and the row
// indexes stay valid between calls.
const std::vector<Row>& Rows()
{
    static const std::vector<Alternative> ole = {{{0, B("\xD0\xCF\x11\xE0")}}};
    static const std::vector<Alternative> ftyp = {{{4, B("ftyp")}}};
    static const std::vector<Alternative> asf = {{{0, B("\x30\x26\xB2\x75\x8E\x66\xCF\x11")}}};
    static const std::vector<Alternative> ogg = {{{0, B("OggS")}}};
    static const std::vector<Alternative> tiff = {{{0, B("II*\x00")}}, {{0, B("MM\x00*")}}};
    static const std::vector<Alternative> ii = {{{0, B("II*\x00")}}};
    static const std::vector<Alternative> mm = {{{0, B("MM\x00*")}}};
    static const std::vector<Alternative> cfb = {{{0, B("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")}}};
    // A hex escape swallows every hex digit that follows it, so the ptf pattern is split: "\x03"
    // "001" is the byte 3 and then three digit characters.
    static const std::vector<Row> rows = {
        {{"doc", "xls", "ppt"}, ole},
        {{"docx", "xlsx", "pptx"}, {{{0, B("PK\x03\x04")}}}},
        {{"pdf"}, {{{0, B("%PDF")}}}},
        {{"mp4"}, Boxes()},
        {{"mpg", "mpeg"}, {{{12, B("\x00\x00\x01\xBB")}}, {{0, B("\x00\x00\x01\xB3")}}}},
        {{"mov"}, Boxes()},
        {{"avi"}, {{{0, B("RIFF")}}, {{8, B("AVI ")}}}},
        {{"jpg", "jpeg"}, {{{0, B("\xFF\xD8")}}}},
        {{"zip"}, {{{0, B("PK")}}}},
        {{"mp3"},
         {{{0, B("\xFF\xF2\x00")}}, {{0, B("\xFF\xFA")}}, {{0, B("\xFF\xFB")}}, {{0, B("\xFF\xE3")}},
          {{0, B("\x00\x00\x01\xBA")}}}},
        {{"crw"}, {{{6, B("HEAPCCDR")}}}},
        {{"orf"}, {{{0, B("IIRO")}}}},
        {{"raf"}, {{{0, B("FUJIFILM")}}}},
        {{"mrw"}, {{{0, B("\x00MRM")}}}},
        {{"x3f"}, {{{0, B("FOVb")}}}},
        {{"bmp"}, {{{0, B("BM")}}}},
        {{"gif"}, {{{0, B("GIF8")}}}},
        {{"png"}, {{{0, B("\x89PNG")}}}},
        {{"xcf"}, {{{0, B("gimp xcf")}}}},
        {{"pat"}, {{{0, B("GPAT")}}}},
        {{"psp"}, {{{0, B("Pain")}}}},
        {{"raw"}, {{{0, B("IIU\x00")}}}},
        {{"wav"}, {{{8, B("WAVE")}}}},
        {{"aiff", "aif"}, {{{8, B("AIFF")}}, {{8, B("AIFC")}}}},
        {{"rps"}, {{{0, B("FORM")}}}},
        {{"midi", "mid"}, {{{0, B("MThd")}}}},
        {{"m4a"}, ftyp},
        {{"au"}, {{{0, B(".snd")}}}},
        {{"ogg"}, ogg},
        {{"wma"}, asf},
        {{"aac"}, {{{0, B("\x49\x44\x33\x03")}}, {{0, B("\xFF\xF9\x5C\x40")}}}},
        {{"rfl"}, {{{0, B("Propelle")}}}},
        {{"rns"}, {{{0, B("Reason S")}}}},
        {{"ra"}, {{{0, B("\x2E\x72\x61\xFD")}}}},
        {{"rm"}, {{{0, B(".RMF")}}}},
        {{"wmv"}, asf},
        {{"m4v"}, ftyp},
        {{"3gp"}, ftyp},
        {{"mxf"}, {{{0, B("\x06\x0E\x2B\x34\x02\x05\x01\x01")}}}},
        {{"mkv"}, {{{0, B("\x1A\x45\xDF\xA3")}}}},
        {{"mts"}, {{{215, B("HDMV")}}}},
        {{"divx"}, {{{0, B("RIFF")}}}},
        {{"ogm"}, ogg},
        {{"moi"}, {{{0, B("V6\x00\x00")}}}},
        {{"vob"}, {{{12, B("\xC3\xF8\x00\x00")}}}},
        {{"rtf"}, {{{0, B("{\\rtf1\x00\x00")}}}},
        {{"fla"}, cfb},
        {{"psd"}, {{{0, B("8BPS\x00\x01\x00\x00")}}}},
        {{"ai"}, {{{0, B("%!PS-Ado")}}, {{0, B("%PDF")}}}},
        {{"eps"}, {{{0, B("\xC5\xD0\xD3\xC6")}}, {{0, B("%!PS-Ado")}}}},
        {{"indd"}, {{{0, B("\x06\x06\xED\xF5\xD8\x1D\x46\xE5")}}}},
        {{"swf"}, {{{0, B("CWS\x00")}}, {{0, B("FWS\x00")}}, {{0, B("FLV\x00")}}}},
        {{"rar"}, {{{0, B("Rar!\x1A\x07\x00\x00")}}}},
        {{"html"},
         {{{0, B("nHTML\x00\x00\x00")}}, {{0, B("<html\x00\x00\x00")}}, {{0, B("<!doctyp")}}, {{0, B("<!DOCTYP")}}}},
        {{"dng"}, tiff},
        {{"ps"}, {{{0, B("%!Po")}}, {{0, B("%!PS")}}}},
        {{"mus"}, {{{0, B("ENIGMA B")}}}},
        {{"nsf"}, {{{0, B("\x1A\x00\x00\x04\x00\x00\x2B\x00")}}}},
        {{"pmd"}, cfb},
        {{"ptf"}, {{{0, B("\x03" "001")}}}},
        {{"mos"}, {{{0, B("MM\x00*")}}, {{0, B("II*\x00")}}}},
        {{"mef"}, mm},
        {{"nef"}, tiff},
        {{"cr2"}, ii},
        {{"sr2"}, ii},
        {{"srf"}, ii},
        {{"k25"}, tiff},
        {{"kdc"}, mm},
        {{"dcr"}, mm},
        {{"pef"}, mm},
        {{"tiff", "tif"}, tiff},
        {{"arw"}, ii},
        {{"nrw"}, ii},
        {{"erf"}, mm},
        {{"svi"}, {{{0, B("RIFF")}}}},
        {{"tod"}, {{{0, B("\x00\xB9\x91\x68\x47\x40\x00\x10")}}}},
        {{"dv"}, {{{0, B("\x1F\x07\x00\x3F")}}, {{3, B("\x20")}, {4, B("ftyp")}, {8, B("qt")}}}},
        {{"f4v"}, {{{3, B("\x1C")}, {4, B("ftyp")}, {8, B("f4v")}}}},
        {{"3g2"}, {{{4, B("ftyp")}, {8, B("3gp")}}}},
    };
    return rows;
}

}  // namespace

int DeletedSignatureRow(const QString& extension)
{
    // The table is spelled in lower case, so the argument has to be too. The first row that lists
    // an extension wins; entering one twice would leave the second row unreached.
    const QString lower = extension.toLower();
    const std::vector<Row>& rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].extensions.contains(lower))
            return static_cast<int>(i);
    return -1;
}

bool DeletedSignatureMatches(int row, const unsigned char* sector, unsigned int sectorBytes)
{
    const std::vector<Row>& rows = Rows();
    // Also catches the -1 of DeletedSignatureRow, so an unknown extension matches no sector.
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    for (const Alternative& alternative : rows[static_cast<size_t>(row)].alternatives) {
        bool all = true;
        for (const Part& part : alternative) {
            // The length test must come first, as it keeps memcmp inside the buffer: the mts
            // pattern is four bytes at 215 and needs a sector of at least 219 bytes.
            if (part.offset + part.bytes.size() > sectorBytes
                || std::memcmp(sector + part.offset, part.bytes.data(), part.bytes.size()) != 0) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}
