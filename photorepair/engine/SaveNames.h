#pragma once

#include <QString>

// Where a repaired photo goes inside a save folder and the "Copy(n)_" names
// that the clash and existing-folder questions propose.
namespace SaveNames {

// Names of the save folder's parts.
inline const char kThumbFolder[] = "Thumbnail Repaired";
inline const char kHeicFolder[] = "HEIC_Repaired";

// The part of the save folder an output goes into ("", "Thumbnail
// Repaired/" or "HEIC_Repaired/"): the part of the run's folder `runFolder`
// (ending in "/") that the writer put it into, `writtenAt` being the path it
// wrote. What an output is decides, not its name: a photo's own name may
// carry a thumbnail's mark. Only an output with no written-at path below
// `runFolder` is placed by its name.
QString PartOf(const QString& runFolder, const QString& name, const QString& writtenAt);
// destFolder (ending in "/") + part + name.
QString DestinationPath(const QString& destFolder, const QString& part, const QString& name);
QString CopyName(int number, const QString& name);
// Something (file, folder or link) stands at the path.
bool Taken(const QString& path);

// The first "Copy(k)_name", k = 1, 2, ..., that is free in that part of the
// save folder (the name itself when it is free).
QString ProposedFileName(const QString& destFolder, const QString& part, const QString& name);
// The first "Copy(k)_name" with no folder of that name in `parent`.
QString ProposedFolderName(const QString& parent, const QString& name);

} // namespace SaveNames
