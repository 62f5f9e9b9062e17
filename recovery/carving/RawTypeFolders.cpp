/*
 * Finds or makes the folder for a type's next file, moving on to numbered names as folders fill
 * up.
 */
#include "recovery/carving/RawTypeFolders.h"

RawTypeFolders::Folder& RawTypeFolders::FolderFor(const QString& typeName, const MakeFolder& make)
{
    QString candidate = typeName;
    for (unsigned long long retry = 1;; ++retry) {
        Folder* folder = m_byName.value(candidate, nullptr);
        if (!folder) {
            m_folders.push_back(std::make_unique<Folder>());
            folder = m_folders.back().get();
            folder->name = candidate;
            m_byName.insert(candidate, folder);
            make(*folder);
            return *folder;
        }
        if (folder->fileCount <= kMaxCounted) {
            ++folder->fileCount;
            return *folder;
        }
        // With "jpg" full, "jpg1" is tried, then "jpg2".
        candidate = typeName + QString::number(retry);
    }
}

void RawTypeFolders::Clear()
{
    // The map holds plain pointers into m_folders, so it is emptied first.
    m_byName.clear();
    m_folders.clear();
}
