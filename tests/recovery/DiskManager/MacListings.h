#pragma once

#include <QString>

// Hand-written macOS disk-tool listings, laid out as the tools print them.

// "diskutil apfs list": container disk1 on disk0s2 with the volumes disk1s1
// (System), disk1s2 (Data, FileVault on), disk1s3 (Preboot), disk1s4 (VM);
// then container disk3 on disk2s2 with one volume disk3s1.
QString StartupApfsListing();

// "diskutil list" of the same machine.
QString StartupDiskList();

// "diskutil info" pages of the startup volumes, by BSD name and for "/".
QString StartupInfoPage(const QString& what);
