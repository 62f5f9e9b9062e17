#pragma once

// One extension of the saver's file-name filter list.
struct FileFilterNode
{
    char* pszExtension;     // zero-terminated 8-bit text
    FileFilterNode* pNext;
};
