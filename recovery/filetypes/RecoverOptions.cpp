/*
 * Turns the recovery switches into a list of wanted extensions and tests file names against it.
 * FillAllExtensionList has GetRecoverOptions translate m_bRecoverSwitch into the m_bRecoverType
 * flags, then copies the matching text lists into the linked list that starts at m_pWantedExtHead.
 * IsWanted walks such a list from the head it is given. With the Everything flag set the list
 * stays empty and IsWanted would refuse each name, so SpecificSearchActive tells whether its
 * answer counts.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/RecoverOptions.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <cstdlib>
#include <cstring>

namespace RecoverOptions {

const QStringList& DocumentTexts()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Entries must be upper case, because IsWanted raises the name's extension before comparing,
    // and at most 31 Latin-1 characters to fit a node uncut.
    static const QStringList texts = {
        "MDB", "ACCDB", "PDF", "PS", "CWK", "FM3", "FMT", "WK1", "WK3", "WK4", "DOC", "DOCX", "XLS",
        "XLSX", "PPT", "PPTX", "SDW", "QXD", "QXP", "QBB", "QBW", "WPD", "DOT", "WBK", "DOCM", "DOTX",
        "DOTM", "DOCB", "XLT", "XLM", "XLSM", "XLTX", "XLTM", "XLSB", "XLA", "XLAM", "XLL", "XLW", "POT",
        "PPS", "PPTM", "POTX", "POTM", "PPAM", "PPSX", "PPSM", "SLDX", "SLDM", "ADE", "ADP", "MDA", "MDN",
        "MDT", "MDF", "MDE", "LDB", "AND", "ACCDR", "ACCDT", "ACCDA", "MDW", "ACCDE", "LLACCDB", "XPS",
        "ODT", "OTT", "ODM", "ODS", "OTS", "ODP", "OTP", "ODB"};
    return texts;
}

const QStringList& EmailTexts()
{
    static const QStringList texts = {"EMLX", "PST", "MSG", "EDB", "MBOX", "NSF",
                                      "GWI", "EML", "DBX", "DCI", "VCF"};
    return texts;
}

const QStringList& PhotoTexts()
{
    static const QStringList texts = {
        "NEF", "CRW", "CR2", "ORF", "SR2", "SRF", "K25", "KDC", "DCR", "RAF", "MRW", "PEF", "X3F",
        "JPEG", "JPG", "TIFF", "TIF", "BMP", "GIF", "PNG", "XCF", "PAT", "ARW", "DNG", "PSP", "PCT",
        "RAW", "MOS", "PSD", "EPS", "INDD", "ERF", "FH3", "FH5", "FH7", "FH8", "FH9", "FH11", "MCD",
        "VWX", "MEF", "WP", "CDR", "CPT", "VSD", "DWG", "PGM", "PPM", "PCX", "MNG", "MSP", "WMF",
        "WPG", "EMF", "ANI", "NRW", "TGA", "JP2", "DJVU", "IFF"};
    return texts;
}

const QStringList& AudioTexts()
{
    static const QStringList texts = {"WAV", "AIFF", "RPS", "MIDI", "MID", "M4A", "AU", "OGG", "WMA",
                                      "AAC", "RFL", "RNS", "RA", "RM", "MP3", "M3D", "CDA", "SND",
                                      "AIF", "NRA", "ACD", "AT3", "AMR", "CAF", "DSS", "M4R"};
    return texts;
}

const QStringList& VideoTexts()
{
    static const QStringList texts = {
        "AVI", "WMV", "ASF", "MP4", "MOV", "M4V", "3GP", "MXF", "MKV", "MTS", "DIVX", "OGM",
        "MOI", "VOB", "MPEG", "MPG", "AVS", "DVM", "QT", "ANM", "SMJPEG", "SCR", "FLC", "CLK",
        "FLV", "M4P", "M4B", "SVI", "3G2", "DV", "AJP", "VID", "TOD", "F4V", "MQV", "HDMOV"};
    return texts;
}

bool SpecificSearchActive(const unsigned char (&flags)[7])
{
    // Everything outranks the single kinds: with Everything and Photos both 1 the search is not
    // specific. With all flags 0 it is not specific either.
    return flags[Everything] == 0
        && (flags[Documents] || flags[Emails] || flags[Photos] || flags[Videos] || flags[Audio]);
}

bool IsWanted(const QString& name, const tagWantedExt* head)
{
    // The last dot decides: "a.tar.gz" is tested as "GZ", and ".pdf" as "PDF".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QByteArray ext = name.mid(dot + 1).toUpper().toUtf8();
    // strnlen stops at the field's 32 bytes, so a text without a closing zero is not read past its
    // node.
    for (const tagWantedExt* node = head; node; node = node->pNext)
        if (ext == QByteArray(node->szExtension, static_cast<int>(strnlen(node->szExtension, 32))))
            return true;
    return false;
}

}  // namespace RecoverOptions

void GlobalApp::GetRecoverOptions()
{
    // Editions other than 16 and 32 keep whatever flags they had; FillAllExtensionList appends
    // nothing for them.
    if (m_nEdition != 32 && m_nEdition != 16)
        return;
    using namespace RecoverOptions;
    std::memset(m_bRecoverType, 0, sizeof m_bRecoverType);
    const bool data = m_nEdition == 16;
    // Switch 0 selects all kinds the edition offers and the other switches are ignored. Edition 32
    // leaves Everything at 0 here, so its search stays limited to photo, video and audio
    // extensions.
    if (m_bRecoverSwitch[0]) {
        if (data) {
            m_bRecoverType[Everything] = 1;
            m_bRecoverType[Documents] = 1;
            m_bRecoverType[Emails] = 1;
        }
        m_bRecoverType[Photos] = 1;
        m_bRecoverType[Videos] = 1;
        m_bRecoverType[Audio] = 1;
        return;
    }
    if (data) {
        m_bRecoverType[Documents] = m_bRecoverSwitch[1] ? 1 : 0;
        m_bRecoverType[Emails] = m_bRecoverSwitch[2] ? 1 : 0;
    }
    m_bRecoverType[Videos] = m_bRecoverSwitch[3] ? 1 : 0;
    m_bRecoverType[Audio] = m_bRecoverSwitch[4] ? 1 : 0;
    m_bRecoverType[Photos] = m_bRecoverSwitch[5] ? 1 : 0;
}

void GlobalApp::FillAllExtensionList()
{
    // Nodes come from calloc, hence free. The next pointer is read before its node goes, and the
    // tail is reset afterwards because append would otherwise link to a freed node.
    while (m_pWantedExtHead) {
        tagWantedExt* next = m_pWantedExtHead->pNext;
        std::free(m_pWantedExtHead);
        m_pWantedExtHead = next;
    }
    m_pWantedExtTail = nullptr;

    GetRecoverOptions();
    using namespace RecoverOptions;
    if (m_bRecoverType[Everything] == 1)
        return;

    auto append = [this](const QStringList& texts) {
        for (const QString& text : texts) {
            auto* node = static_cast<tagWantedExt*>(std::calloc(1, sizeof(tagWantedExt)));
            if (!node)
                return;
            const QByteArray bytes = text.toLatin1();
            // Copies at most 31 bytes; calloc has zeroed the node, so the last byte always closes
            // the text.
            std::memcpy(node->szExtension, bytes.constData(),
                        static_cast<size_t>(qMin(bytes.size(), 31)));
            if (m_pWantedExtTail)
                m_pWantedExtTail->pNext = node;
            else
                m_pWantedExtHead = node;
            m_pWantedExtTail = node;
        }
    };
    const bool data = m_nEdition == 16;
    if (data && m_bRecoverType[Documents] == 1)
        append(DocumentTexts());
    if (data && m_bRecoverType[Emails] == 1)
        append(EmailTexts());
    if ((data || m_nEdition == 32) && m_bRecoverType[Photos] == 1) {
        append(PhotoTexts());
        if (data)
            append(QStringList{QStringLiteral("DRW")});
    }
    if ((data || m_nEdition == 32) && m_bRecoverType[Audio] == 1)
        append(AudioTexts());
    if ((data || m_nEdition == 32) && m_bRecoverType[Videos] == 1)
        append(VideoTexts());
}
