/*
 * Turns the interface language into help page locations and support links. Local pages are found
 * by folder under the product's resources and opened with a notice on failure, while the support
 * links are looked up in the property list under a key that ends in the language code.
 */
#include "recovery/chrome/HelpLinks.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/UrlOpener.h"

#include <QCoreApplication>
#include <QFileInfo>

QString HelpFolder()
{
    // The folder name takes the code in lower case; SupportLink uses it as LanguageCode gives it.
    return QStringLiteral("help_") + LanguageCode(InterfaceLanguage()).toLower();
}

QUrl HelpPageUrl(const QString& pageFile)
{
    return QUrl::fromLocalFile(pApp.m_strProductResourcesPath + QLatin1Char('/') + HelpFolder() + QLatin1Char('/')
                               + pageFile);
}

void OpenHelpPage(const QString& pageFile)
{
    // Help that shows nothing must say why: the person pressed it and waits.
    const QUrl page = HelpPageUrl(pageFile);
    // The file is checked before opening, so that missing pages and a missing viewer get different
    // notices.
    if (!QFileInfo(page.toLocalFile()).isFile())
        ShowSmallMessage(3, QCoreApplication::translate("HelpLinks", "The help pages are not installed."), 1);
    else if (!OpenLink(page))
        ShowSmallMessage(3, QCoreApplication::translate("HelpLinks",
                                                        "The help page could not be opened: no program to show it was found."),
                         1);
}

QString SupportLink(const char* prefix)
{
    // The prefix must bring its own underscore: "KBLink_" and the code EN make the key
    // "KBLink_EN".
    return AppPlistText(QString::fromLatin1(prefix) + LanguageCode(InterfaceLanguage()));
}

QString GetEmailSupport()
{
    return QStringLiteral("mailto:") + SupportLink("EmailToSupport_");
}

QString GetViewSupport()
{
    return SupportLink("ViewSupportLink_");
}

QString GetGenerateTicket()
{
    return SupportLink("SubmitEnquiryLink_");
}

QString GetKnowledgebase()
{
    return SupportLink("KBLink_");
}
