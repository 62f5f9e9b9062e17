#pragma once

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <cstring>

// A scan for pictures of one extension only, as the file-type choice sets
// it up, for the life of the object.
class OnlyWantedPictures
{
public:
    explicit OnlyWantedPictures(const char* extension)
    {
        std::strncpy(m_extension.szExtension, extension, sizeof m_extension.szExtension - 1);
        pApp.m_pWantedExtHead = &m_extension;
        pApp.m_bRecoverType[4] = 1;
    }
    ~OnlyWantedPictures()
    {
        pApp.m_pWantedExtHead = pApp.m_pWantedExtTail = nullptr;
        pApp.m_bRecoverType[4] = 0;
    }
    OnlyWantedPictures(const OnlyWantedPictures&) = delete;
    OnlyWantedPictures& operator=(const OnlyWantedPictures&) = delete;

private:
    tagWantedExt m_extension{};
};
