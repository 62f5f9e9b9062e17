#pragma once

#include <QString>

struct tagNTDIR;

// Whether a record filed under a folder row of the left tree is shown in the
// current list: the folder's id, file-system code and File List level.
bool ChildShown(const tagNTDIR& entry, unsigned long long folderId, unsigned int folderCode, const QString& level);
