#pragma once

#include <QString>
#include <QUrl>

// What the update check, the offer and the installation share.

// The program's own version.
constexpr const char* kBuiltInVersion = "16.3.0.0";

// A version text of four dot-separated numbers ("16.10.0.0").
struct VersionNumber
{
    unsigned int parts[4] = {};
};
bool ParseVersion(const QString& text, VersionNumber* version);

enum class UpdateKind { None, Minor, Major };
// Major when the first number is newer, minor when a later one is, else none.
UpdateKind CompareVersions(const VersionNumber& current, const VersionNumber& offered);

// The result of the last check that found a newer version: three fixed fields
// of 32 bytes, Latin-1, zero-filled.
struct SoftwareUpdateRecord
{
    char kind[32];
    char version[32];
    char title[32];
};
extern SoftwareUpdateRecord softwareUpdate;
extern bool UpdateVersionAvailable;
// Fills the record; false (and the record cleared) when a text does not fit
// in 31 bytes.
bool FillSoftwareUpdate(const QString& kind, const QString& version, const QString& title);

// File names of the running edition on the update server and in the bundle.
QString VersionFileName();
QString ArchiveName();
QString BundleName();

// The update folder of the interface language from the property list, checked:
// https only (plain http only to a loopback address), no user information.
// An empty URL and a reason when there is none or it is refused.
QUrl UpdateFolderUrl(QString* error);
bool IsAllowedUpdateUrl(const QUrl& url);

// The private folder (owner-only) that holds what a check or a download
// fetched, made once per run and removed when the program ends.
QString UpdateStagingPath();

// The public key that signs the release archives (PEM text), a setting of
// the property list; empty when none is configured.
QString UpdatePublicKey();
