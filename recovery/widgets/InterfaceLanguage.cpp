/*
 * Turns the language bytes and edition number of pApp into a language value, a two-letter code and
 * a product title, and reads texts and flags from the property list whose path pApp holds. Nothing
 * is kept between calls: pApp is consulted again each time, so a change there shows at the next
 * call. The code from LanguageCode() can end a property-list key, which gives one key per
 * language.
 */
#include "recovery/widgets/InterfaceLanguage.h"

#include "platform/plist/PlistFormat.h"

#include <QCoreApplication>
#include <QSettings>

LanguageType GeometryLanguage()
{
    if (pApp.m_bGerman) return LanguageGerman;
    if (pApp.m_bFrench) return LanguageFrench;
    if (pApp.m_bItalian) return LanguageItalian;
    if (pApp.m_bSpanish) return LanguageSpanish;
    if (pApp.m_bChinese) return LanguageChinese;
    if (pApp.m_bJapanese) return LanguageJapanese;
    return LanguageEnglish;
}

LanguageType InterfaceLanguage()
{
    if (pApp.m_bGerman) return LanguageGerman;
    if (pApp.m_bFrench) return LanguageFrench;
    if (pApp.m_bItalian) return LanguageItalian;
    if (pApp.m_bSpanish) return LanguageSpanish;
    if (pApp.m_bJapanese) return LanguageJapanese;
    if (pApp.m_bChinese) return LanguageChinese;
    return LanguageEnglish;
}

QString LanguageCode(LanguageType language)
{
    static const char* const kCodes[LanguageCount] = {"EN", "DE", "FR", "IT", "ES", "JA", "CN"};
    // The language value is the index, so kCodes must keep the order of LanguageType; a value
    // outside the range falls back to "EN".
    return QString::fromLatin1(kCodes[language >= 0 && language < LanguageCount ? language : 0]);
}

QString EditionTitle(const char* context)
{
    if (pApp.m_nEdition == 32)
        return QCoreApplication::translate(context, "Zuderaz Photo Recovery");
    if (pApp.m_nEdition == 16)
        return QCoreApplication::translate(context, "Zuderaz Data Recovery");
    return QString();
}

QString AppPlistText(const QString& key)
{
    if (pApp.m_strAppPlistPath.isEmpty())
        return QString();
    QSettings plist(pApp.m_strAppPlistPath, PlistFormat());
    return plist.value(key).toString();
}

bool AppPlistFlag(const QString& key)
{
    if (pApp.m_strAppPlistPath.isEmpty())
        return false;
    QSettings plist(pApp.m_strAppPlistPath, PlistFormat());
    return plist.value(key, false).toBool();
}
