#include "recovery/chrome/HelpLinks.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/InterfaceLanguage.h"

QString HelpFolder()
{
    return QStringLiteral("help_") + LanguageCode(InterfaceLanguage()).toLower();
}

QUrl HelpPageUrl(const QString& pageFile)
{
    return QUrl::fromLocalFile(pApp.m_strProductResourcesPath + QLatin1Char('/') + HelpFolder() + QLatin1Char('/')
                               + pageFile);
}

QString SupportLink(const char* prefix)
{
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
