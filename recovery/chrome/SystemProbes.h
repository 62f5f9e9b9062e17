#pragma once

#include <QString>

// What the chrome asks of the running system through the tool runner; the
// answers are read in memory.

// The product version that `sw_vers` reports ("10.15.7"), or empty.
QString GetBootOSVersion();
// True when System Integrity Protection is fully enabled on a system version
// where it matters (10.13 to 12); the device layer's probe.
bool IsSIPEnabled();

// The parser behind the version: the first line holding "ProductVersion"
// split at ":", the trimmed second part.
QString ProductVersionFromSwVers(const QString& swVersText);

// The installed-version record that the updater compares with the server's
// (its store: OpenVersionRecord).
QString GetVerType();
QString GetVerNo();
QString GetUpdateStatus();
bool VersionRecordExists();
void ApplicationInfoSettings();
