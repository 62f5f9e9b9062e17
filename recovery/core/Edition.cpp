/*
 * Maps an edition code to fixed names by exact comparison; a code equal to neither constant gives
 * a null QString, for which isEmpty() is true.
 */
#include "recovery/core/Edition.h"

QString EditionProductName(unsigned char edition)
{
    if (edition == kPhotoEdition)
        return QStringLiteral("Vuvazove");
    if (edition == kDataEdition)
        return QStringLiteral("DazuzevDodezirorer");
    return QString();
}

QString EditionPreferencesName(unsigned char edition)
{
    if (edition == kPhotoEdition)
        return QStringLiteral("VovirUdarorudPrefences");
    if (edition == kDataEdition)
        return QStringLiteral("DovaRevezaziPrefences");
    return QString();
}
