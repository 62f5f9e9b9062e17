#pragma once

#include <QString>

// Where a repaired photo goes inside a save folder and the "Copy(n)_" names
// that the clash and existing-folder questions propose.
namespace SaveNames {

// Names of the save folder's parts.
inline const char kThumbFolder[] = "Thumbnail Repaired";
inline const char kHeicFolder[] = "HEIC_Repaired";

bool IsThumbnailName(const QString& name);
bool IsHeicName(const QString& name);
// "Thumbnail Repaired/", "HEIC_Repaired/" or nothing.
QString SubFolderOf(const QString& name);
// destFolder (ending in "/") + sub-folder + name.
QString DestinationPath(const QString& destFolder, const QString& name);
QString CopyName(int number, const QString& name);
// Something (file, folder or link) stands at the path.
bool Taken(const QString& path);

// The first "Copy(k)_name", k = 1, 2, ..., that is free in the save folder.
QString ProposedFileName(const QString& destFolder, const QString& name);
// The first "Copy(k)_name" with no folder of that name in `parent`.
QString ProposedFolderName(const QString& parent, const QString& name);

} // namespace SaveNames
