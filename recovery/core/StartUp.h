#pragma once

#include <QString>
#include <QStringList>

#include "platform/bundle/StartMarkerCheck.h"
#include "platform/plist/LanguageType.h"
#include "recovery/core/Edition.h"

// Copies of main's arguments, kept for the preview cycle.
extern int nArgc;
extern char** cArgv;

// Choices fixed when the program is built.
struct StartOptions
{
    unsigned char edition = kPhotoEdition;
    bool forceChinese = true;   // the shipped build starts in Chinese
    bool askLicence = true;     // ask until the agreement is accepted
};

// The whole start of Vuvazove, up to and including the event loop.
int VuvazoveMain(int& argc, char** argv, const StartOptions& options);

// The steps of the start, each usable on its own.

// 32 when one of the recovery-system markers can be opened, else 16.
unsigned char DetectBootMode(const QStringList& markerFiles = {QStringLiteral("/etc/rc.cdrom"),
                                                              QStringLiteral("/etc/rc.cdrom.local"),
                                                              QStringLiteral("/sbin/rc.cdrom")});
// Records the processor family in pApp.
void RecordProcessorFamily();
bool CheckIfIntel();
// The edition's property list: four folders up, "Resources", then its name.
QString AppPlistPath(const QString& exeDir, unsigned char edition);
// Fills the sibling bundle and property-list paths for the edition.
void GetOtherAppsPlistPath(const QString& exeDir = QString());
// Paths inside the program's own bundle.
void SetResourcePaths(const QString& exeDir);
// Creates the staging folder in `sharedFolder` and returns its path with a
// trailing "/"; when it cannot be entered, `sharedFolder` is returned.
QString PrepareKextStagingFolder(const QString& sharedFolder = QStringLiteral("/Users/Shared/"));
// Sets the one language flag for `language` (none for English).
void SetLanguageFlags(int language);
// Copies the stored LanguageType into each sibling property list that has the key.
void SetOtherAppsLanguageTypes();
// A language chosen while the program runs: into the own list and the siblings'.
void LanguageSettingsInOtherApps(int code);
// The translators of every other language out, then the Qt and the program
// catalogue of `code` in; each window re-applies its texts on the change event.
void InstallLanguageTranslators(int code);
// Opens the product bundle, which starts the program again with the marker.
void HandOverToProductBundle(const QString& exeDir, unsigned char edition);
// Shows the licence agreement unless "Agree" is stored; true to go on.
bool AcceptLicenceAgreement(unsigned char edition);
// A folder of this run's own for temporary files, removed at exit.
QString PrivateTempFolder();
