#include "recovery/filetypes/ExtensionCatalogue.h"

#include "recovery/core/FsCodes.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <QCoreApplication>
#include <QVector>

namespace ExtensionCatalogue {

namespace {

constexpr uint32_t kPhotos = static_cast<uint32_t>(CatalogueCategory::Photos);
constexpr uint32_t kAudio = static_cast<uint32_t>(CatalogueCategory::Audio);
constexpr uint32_t kVideo = static_cast<uint32_t>(CatalogueCategory::Video);
constexpr uint32_t kDocument = static_cast<uint32_t>(CatalogueCategory::Document);
constexpr uint32_t kText = static_cast<uint32_t>(CatalogueCategory::Text);
constexpr uint32_t kArchive = static_cast<uint32_t>(CatalogueCategory::Archive);
constexpr uint32_t kApplications = static_cast<uint32_t>(CatalogueCategory::Applications);
constexpr uint32_t kMiscellaneous = static_cast<uint32_t>(CatalogueCategory::Miscellaneous);

// A run of numbers, one per word; "A/B" shares one number.
struct Row
{
    int first;
    uint32_t category;
    const char* words;
};

const Row kRows[] = {
    {0, kPhotos, "NEF CRW CR2 ORF SR2 K25 KDC DCR RAF MRW PEF X3F JPEG/JPG TIFF/TIF BMP GIF PNG XCF PAT "
                 "PSD EPS INDD ARW DNG ERF FH3 FH5 FH7 FH8 FH9 FH11 MCD VWX"},
    {33, kAudio, "WAV MP3 AIFF/AIF RPS MIDI/MID M4A AU OGG WMA RFL RNS"},
    {45, kVideo, "3GP"},
    {47, kAudio, "AAC"},
    {48, kVideo, "AVI"},
    {50, kVideo, "MP4 MOV MXF"},
    {53, kDocument, "DOC PPT XLS CWK PDF QBB QXD QXP QBW PS"},
    {64, kText, "RTF/TXT"},
    {65, kArchive, "ZIP SIT SITX BZ2 RAR HQX"},
    {71, kApplications, "FLA AI SWF C ICS IPHOTO SCPT MAIL HTML FP3 FP5 FP7 EMLX SHW ENC PLIST MUS NSF "
                        "PMD PTF SIB"},
    {92, kMiscellaneous, "NBP TAX"},
    {95, kPhotos, "PSP PCT RAW MOS SRF"},
    {100, kAudio, "RA RM"},
    {102, kVideo, "WMV M4V MKV MTS DIVX OGM MOI VOB"},
    {111, kVideo, "MPEG/MPG"},
    {112, kPhotos, "TGA MEF JP2 PGM DJVU"},
    {117, kAudio, "NRA SND ACD AT3 AMR CAF DSS"},
    {124, kVideo, "M4B SVI 3G2 DV AJP VID TOD F4V MQV"},
    {133, kPhotos, "NRW WMF MSP MNG PCX PPM DWG VSD CPT CDR WP"},
    {144, kAudio, "M3D CDA"},
    {146, kVideo, "ASF AVS DVM QT ANM SMJPEG SCR FLC CLK"},
    {155, kPhotos, "ANI"},
    {156, kVideo, "FLV M4P"},
    {158, kDocument, "MDB ACCDB FM3 FMT WK1 WK3 WK4 SDW WPD DOT WBK DOCM DOTX DOTM DOCB XLT XLM XLSM "
                     "XLTX XLTM XLSB XLA XLAM XLL XLW POT PPS PPTM POTX POTM PPAM PPSX PPSM SLDX SLDM "
                     "ADE ADP MDA MDN MDT MDF MDE LDB AND ACCDR ACCDE LLACCDB XPS ODT OTT ODM ODS OTS "
                     "ODP OTP ODB"},
    {214, kArchive, "7Z ARJ LZA CAB RPM TAR"},
    {220, kApplications, "DCI INDT EML NTF PST DBX MSG EDB MBOX GWI VCF"},
    {231, kMiscellaneous, "MHT MHTML CHM DBF CAS CBK JSP ASPX PHP ABD QDF QSD HLP"},
    {244, kDocument, "DOCX PPTX XLSX"},
};

// The late numbers, each with its base id and its T2/M1 id. Their five ids
// run in the order HFS+, exFAT, NTFS, FAT, APFS from the base id.
struct Late
{
    const char* text;
    int number;
    uint32_t category;
    unsigned long long t2m1Id;
};

const Late kLate[] = {
    {"IFF", 3147, kPhotos, 2147484184ULL},      {"ACCDT", 3152, kDocument, 2147484186ULL},
    {"ACCDA", 3157, kDocument, 2147484187ULL},  {"WPG", 3159, kPhotos, 2147484188ULL},
    {"M4R", 3164, kAudio, 2147484189ULL},       {"MDW", 3169, kDocument, 2147484190ULL},
    {"HDMOV", 3174, kVideo, 2147484191ULL},     {"EMF", 3179, kPhotos, 2147484192ULL},
};

// The WPG run starts inside the ACCDA run, so three of their ids would stand
// for two types at once. Those three take free ids behind the exFAT block, so
// every id keeps one label and one file system.
struct Relocated
{
    int number;
    unsigned int code;
    unsigned long long id;
};
const Relocated kRelocated[] = {
    {3157, 2, 2147481988ULL},   // ACCDA on NTFS
    {3159, 3, 2147481989ULL},   // WPG on exFAT
    {3157, 6, 2147481990ULL},   // ACCDA on APFS
};

// Offset of a late id from its base id for an entry code, -1 for T2/M1.
int LateOffset(unsigned int code)
{
    switch (code) {
    case 3: return 1;
    case 2: return 2;
    case 1: return 3;
    case 6: return 4;
    case 7: return -1;
    default: return 0;
    }
}

unsigned long long LateIdFor(const Late& late, unsigned int code)
{
    for (const Relocated& r : kRelocated)
        if (r.number == late.number && r.code == code)
            return r.id;
    const int offset = LateOffset(code);
    if (offset < 0)
        return late.t2m1Id;
    return kBaseId + static_cast<unsigned long long>(late.number) + static_cast<unsigned long long>(offset);
}

const Late* LateFor(int number)
{
    for (const Late& late : kLate)
        if (late.number == number)
            return &late;
    return nullptr;
}

struct Tables
{
    QList<Entry> entries;
    QHash<QString, int> numberByText;
    QHash<int, uint32_t> categoryByNumber;
    QVector<FixedName> firstRun;
    QVector<FixedName> secondRun;
    QVector<QString> mainName;        // name of each main number, empty for holes
};

void Place(Tables& t, unsigned long long id, const QString& name, unsigned int code, bool noExt)
{
    FixedName value{name, code, noExt};
    if (id >= kFirstRunStart && id < kFirstRunStart + kFirstRunLength)
        t.firstRun[static_cast<int>(id - kFirstRunStart)] = value;
    else if (id >= kSecondRunStart && id < kSecondRunStart + kSecondRunLength)
        t.secondRun[static_cast<int>(id - kSecondRunStart)] = value;
}

Tables BuildTables()
{
    Tables t;
    t.mainName.resize(kMainNumbers);
    for (const Row& row : kRows) {
        const QStringList words = QString::fromLatin1(row.words).split(QLatin1Char(' '));
        int number = row.first;
        for (const QString& word : words) {
            const QStringList shared = word.split(QLatin1Char('/'));
            t.mainName[number] = shared.first();
            for (const QString& text : shared) {
                t.entries.append(Entry{text, number, row.category});
                t.numberByText.insert(text, number);
            }
            t.categoryByNumber.insert(number, row.category);
            ++number;
        }
    }
    for (const Late& late : kLate) {
        t.entries.append(Entry{QString::fromLatin1(late.text), late.number, late.category});
        t.numberByText.insert(QString::fromLatin1(late.text), late.number);
        t.categoryByNumber.insert(late.number, late.category);
    }

    t.firstRun.resize(static_cast<int>(kFirstRunLength));
    t.secondRun.resize(static_cast<int>(kSecondRunLength));
    const unsigned int codes[] = {5, 1, 2, 3, 6, 7};
    for (int n = 0; n < kMainNumbers; ++n) {
        const bool noExt = n == kNoExtensionNumber;
        if (t.mainName[n].isEmpty() && !noExt)
            continue;
        for (unsigned int code : codes)
            Place(t, FixedIdFor(n, code, false), t.mainName[n], code, noExt);
    }
    for (const Late& late : kLate)
        for (unsigned int code : codes)
            Place(t, LateIdFor(late, code), QString::fromLatin1(late.text), code, false);
    return t;
}

const Tables& TheTables()
{
    static const Tables tables = BuildTables();
    return tables;
}

// The extension text of a name: after its last dot, upper case; false without a dot.
bool ExtensionText(const QString& name, QString* text)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    *text = name.mid(dot + 1).toUpper();
    return true;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("ScanResults", text);
}

// Slot whose dynamic range (lower, top] holds the id, -1 for none.
int SlotOfDynamicId(unsigned int id, unsigned long long floor, const unsigned long long (&top)[6])
{
    unsigned long long lower = floor;
    for (int slot = 0; slot < 6; ++slot) {
        if (id > lower && id <= top[slot])
            return slot;
        lower = top[slot];
    }
    return -1;
}

QString SlotText(const QHash<QString, unsigned long>& table, unsigned int id)
{
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        if (it.value() == id)
            return it.key();
    return QString();
}

}  // namespace

const QList<Entry>& Entries()
{
    return TheTables().entries;
}

int NumberOf(const QString& upperText)
{
    return TheTables().numberByText.value(upperText, -1);
}

unsigned long long CategoryOf(const QString& name)
{
    QString text;
    if (!ExtensionText(name.trimmed(), &text))
        return kMiscellaneous;
    return TheTables().categoryByNumber.value(NumberOf(text), kMiscellaneous);
}

unsigned long long GraphicsCategoryOf(const QString& name)
{
    QString text;
    if (!ExtensionText(name, &text))
        return 0;
    static const QStringList pictures = {"BMP", "PNG", "JPEG", "JPG", "TIFF", "TIF", "GIF"};
    return pictures.contains(text) ? kPhotos : 0;
}

int DynamicSlotFor(unsigned int entryCode, bool baseIdsOnly)
{
    if (baseIdsOnly)
        return 0;
    switch (entryCode) {
    case 1: return 1;
    case 3: return 2;
    case 2: return 3;
    case 6: return 4;
    case 7: return 5;
    default: return 0;
    }
}

unsigned long long FixedIdFor(int number, unsigned int entryCode, bool baseIdsOnly)
{
    if (const Late* late = LateFor(number))
        return baseIdsOnly ? kBaseId + static_cast<unsigned long long>(number) : LateIdFor(*late, entryCode);
    const unsigned long long n = static_cast<unsigned long long>(number);
    // A name without an extension is told apart by file system in every scan.
    if (baseIdsOnly && number != kNoExtensionNumber)
        return kBaseId + n;
    switch (entryCode) {
    case 1: return 2147481247ULL + n;
    case 2: return 2147481494ULL + n;
    case 3: return 2147481741ULL + n;
    case 6: return n < 100 ? 2147483000ULL + n : 2147483900ULL + n;
    case 7: return 2147484193ULL + n;
    default: return kBaseId + n;
    }
}

unsigned long long ExtensionIdOf(const QString& name, unsigned int entryCode, bool baseIdsOnly,
                                 QHash<QString, unsigned long> (&slotTables)[6],
                                 unsigned long long (&nextId)[6])
{
    QString text;
    if (!ExtensionText(name.trimmed(), &text))
        return FixedIdFor(kNoExtensionNumber, entryCode, baseIdsOnly);
    const int number = NumberOf(text);
    if (number >= 0)
        return FixedIdFor(number, entryCode, baseIdsOnly);

    const int slot = DynamicSlotFor(entryCode, baseIdsOnly);
    const unsigned long known = slotTables[slot].value(text, 0);
    if (known != 0)
        return known;
    --nextId[slot];
    slotTables[slot].insert(text, static_cast<unsigned long>(nextId[slot]));
    return nextId[slot];
}

FixedName FixedNameOf(unsigned int id)
{
    const Tables& t = TheTables();
    if (id >= kFirstRunStart && id < kFirstRunStart + kFirstRunLength)
        return t.firstRun[static_cast<int>(id - kFirstRunStart)];
    if (id >= kSecondRunStart && id < kSecondRunStart + kSecondRunLength)
        return t.secondRun[static_cast<int>(id - kSecondRunStart)];
    return FixedName{};
}

QString NameOf(unsigned int id, bool splitView, const QHash<QString, unsigned long> (&slotTables)[6],
               unsigned long long floor, const unsigned long long (&top)[6])
{
    const FixedName fixed = FixedNameOf(id);
    if (!fixed.name.isEmpty() || fixed.noExtension) {
        QString label = fixed.noExtension ? Tr("NO EXTENSION FILES") : fixed.name;
        if (splitView) {
            switch (fixed.code) {
            case 5: label += Tr("(HFS+)"); break;
            case 1: label += Tr("(FAT32)"); break;
            case 2: label += Tr("(NTFS)"); break;
            case 3: label += Tr("(ExFAT)"); break;
            default: break;
            }
        }
        return label;
    }
    if (!splitView) {
        const QString text = SlotText(slotTables[0], id);
        return text.isEmpty() ? Tr("OTHER FILES") : text;
    }
    const int slot = SlotOfDynamicId(id, floor, top);
    if (slot < 0)
        return QString();
    QString label = SlotText(slotTables[slot], id);
    if (label.isEmpty())
        label = Tr("OTHER FILES");
    static const char* const suffixes[4] = {"(HFS+)", "(FAT32+)", "(ExFAT)", "(NTFS)"};
    if (slot < 4)
        label += Tr(suffixes[slot]);
    return label;
}

int FileSystemOf(unsigned int id, bool splitView, bool cdMode, unsigned long long floor,
                 const unsigned long long (&top)[6])
{
    const FixedName fixed = FixedNameOf(id);
    if (!fixed.name.isEmpty() || fixed.noExtension)
        return splitView ? static_cast<int>(fixed.code) : 0;
    static const int codes[6] = {5, 1, 3, 2, 6, 7};
    const int slot = SlotOfDynamicId(id, floor, top);
    if (slot < 0)
        return 0;
    if (slot == 0 && cdMode)
        return 0;
    return codes[slot];
}

}  // namespace ExtensionCatalogue
