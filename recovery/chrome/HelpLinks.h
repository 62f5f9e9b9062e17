#pragma once

#include <QString>
#include <QUrl>

// Help pages and support links of the interface language. Local help pages
// lie in the product's Resources folder under help_en, help_de, ...; the links
// come from the edition's property list (EmailToSupport_EN and its kin).

// "help_en" .. "help_cn" by the interface language.
QString HelpFolder();
// A local help page as a file URL; any character of the install path is
// carried correctly.
QUrl HelpPageUrl(const QString& pageFile);
// Opens a local help page; where the pages are not installed, or nothing can
// show them, a notice says so.
void OpenHelpPage(const QString& pageFile);
// The property-list value of `prefix` + language code, as it stands.
QString SupportLink(const char* prefix);

QString GetEmailSupport();    // "mailto:" + EmailToSupport_xx
QString GetViewSupport();     // ViewSupportLink_xx
QString GetGenerateTicket();  // SubmitEnquiryLink_xx
QString GetKnowledgebase();   // KBLink_xx

// The help page files.
inline const char* const kMainHelpPage = "Vuvazove_Help.htm";
inline const char* const kDrivePageHelp = "Scan_Existing_Volume.htm";
inline const char* const kWhatToRecoverHelp = "User_Interface.htm";
inline const char* const kPhysicalDiskHelp = "Scan_a_Hard_Drive.htm";
inline const char* const kNonBootingMacHelp = "Recovering_Data_from_Crashed_Computer.htm";
