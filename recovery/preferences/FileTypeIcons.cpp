/*
 * Turns a signature record's type id into the icon shown beside it. The id is used directly as an
 * index into a table of picture file names, and an id outside the table falls back to one plain
 * file picture, so callers need no range check of their own. SetIconForItem builds on
 * FileTypeIconPath: it takes the path, loads the picture from the program's Qt resources and
 * scales it to a fixed size. Nothing is kept between calls.
 */
#include "recovery/preferences/FileTypeIcons.h"

#include "recovery/widgets/WidgetImages.h"

#include <QPixmap>

namespace {

// The shipped catalogue's format of each id; ids it does not use show the
// generic data picture.
const char* const kPictures[236] = {
    "img_NEF.png", "img_NEF.png", "img_CRW.png", "img_CR2.png", "img_ORF.png", "img_SR2.png",
    "img_SRF.png", "img_K25.png", "img_DCR.png", "img_KDC.png", "img_RAF.png", "img_MRW.png",
    "img_PEF.png", "img_X3F.png", "img_JPEGJPG.png", "img_TIFFTIF.png", "img_TIFFTIF.png", "img_BMP.png",
    "img_GIF.png", "img_PNG.png", "img_XCF.png", "img_PAT.png", "img_KDC.png", "img_ARW.png",
    "img_DNG.png", "img_PSP.png", "img_PCT.png", "img_RW2.png", "img_MOS.png", "img_WAV.png",
    "img_AIFFAIF.png", "img_RPS.png", "img_MIDIMID.png", "img_M4A.png", "img_AU.png", "img_OGG.png",
    "img_WMA.png", "img_AAC.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_RA.png",
    "img_RM.png", "img_MP3.png", "img_MP3.png", "img_MP3.png", "img_MP3.png", "img_AVI.png",
    "img_WMVASF.png", "img_MP4.png", "img_MOV.png", "img_MOV.png", "img_MOV.png", "img_MOV.png",
    "img_MOV.png", "img_MOV.png", "img_MOV.png", "img_3GP.png", "img_3G2.png", "img_M4V.png",
    "img_F4V.png", "img_MXF.png", "img_MKV.png", "img_MTS.png", "img_DIVX.png", "img_OGM.png",
    "img_MOI.png", "img_VOB.png", "img_MPEGMPG.png", "img_MPEGMPG.png", "img_DAT.png", "img_OFFICE.png",
    "img_OFFICE.png", "img_CWK.png", "img_PDF.png", "img_FLA.png", "img_PSD.png", "img_AI.png",
    "img_EPS.png", "img_EPS.png", "img_AI.png", "img_INDD.png", "img_SWF.png", "img_DAT.png",
    "img_FLV.png", "img_DAT.png", "img_ICS.png", "img_IPHOTO.png", "img_IPHOTO.png", "img_SCPT.png",
    "img_MAIL.png", "img_MAIL.png", "img_ZIP.png", "img_SIT.png", "img_SITX.png", "img_BZ2.png",
    "img_7Z.png", "img_RAR.png", "img_HQX.png", "img_QBB.png", "img_NBP.png", "img_DAT.png",
    "img_ERF.png", "img_HTML.png", "img_HTML.png", "img_HTML.png", "img_HTML.png", "img_QXD.png",
    "img_DAT.png", "img_DAT.png", "img_QXD.png", "img_DAT.png", "img_QXP.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_QXP.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_QBW.png", "img_QBW.png",
    "img_DAT.png", "img_FP3.png", "img_FP5.png", "img_FP7.png", "img_EMLX.png", "img_EMLX.png",
    "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png",
    "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png",
    "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png", "img_EMLX.png",
    "img_DNG.png", "img_FH3.png", "img_FH5.png", "img_FH7.png", "img_FH8.png", "img_FH9.png",
    "img_FH11.png", "img_PS.png", "img_PS.png", "img_CDR.png", "img_ENC.png", "img_XML.png",
    "img_MCD.png", "img_VWX.png", "img_MUS.png", "img_NSF.png", "img_PMD.png", "img_PTF.png",
    "img_EPS.png", "img_MOS.png", "img_AIFFAIF.png", "img_MP3.png", "img_DAT.png", "img_DAT.png",
    "img_MEF.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png", "img_DAT.png",
    "img_DAT.png", "img_DAT.png",
};

}  // namespace

// Returns only a resource path and loads nothing. Id 14, for example, picks img_JPEGJPG.png and
// gives ":/images/Format/img_JPEGJPG.png".
QString FileTypeIconPath(int typeId)
{
    // The id is signed, so both ends are tested: -1 and 236 both miss the table. The 236 here
    // repeats the size of kPictures and must change with it, since a larger bound here alone would
    // read past the array.
    if (typeId >= 0 && typeId < 236)
        return QStringLiteral(":/images/Format/") + QLatin1String(kPictures[typeId]);
    // The fallback picture lies in another resource folder than the format pictures, so its path
    // is written out whole.
    return QStringLiteral(":/images/Resources/img_File.png");
}

// Builds a new icon on every call, reading and scaling the picture again. If the resource can't be
// loaded, the pixmap is null and the returned icon is empty rather than an error.
QIcon SetIconForItem(int typeId)
{
    // Must stay ahead of the QPixmap below, which loads from a ":/" resource path.
    InitWidgetImages();
    QIcon icon;
    // scaled() ignores the aspect ratio by default, so a picture that isn't square is stretched to
    // 48 by 48. Only the Normal, Off variant is supplied; Qt derives the others, such as the
    // disabled look, from it.
    icon.addPixmap(QPixmap(FileTypeIconPath(typeId)).scaled(48, 48), QIcon::Normal, QIcon::Off);
    return icon;
}
