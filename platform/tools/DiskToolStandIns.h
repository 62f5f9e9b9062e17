#pragma once

#include "platform/tools/ToolRunner.h"

#include <QHash>

// Stand-ins for the macOS disk tools, made from the disk facts: they print
// the text the volume enumeration parses, in the tools' own layout.
void RegisterDiskToolStandIns(QHash<QString, ToolRunner::StandIn>& standIns);

// "diskutil list [disk]", "diskutil info <disk|/>", "diskutil apfs list",
// "diskutil cs list".
ToolOutput DiskutilStandIn(const QStringList& args);
// "ioreg -l": the model and serial-number properties of every disk.
ToolOutput IoregStandIn(const QStringList& args);
// "gpt -r show <disk>": the GUID partition table with its gaps.
ToolOutput GptStandIn(const QStringList& args);
// "fdisk <raw device>": the MBR and its chain of extended boot records.
ToolOutput FdiskStandIn(const QStringList& args);
// "pdisk <device> -dump": the Apple partition map.
ToolOutput PdiskStandIn(const QStringList& args);

// The decimal size text of the tools' listings ("274.9 GB").
QString DecimalSizeText(long long bytes);
