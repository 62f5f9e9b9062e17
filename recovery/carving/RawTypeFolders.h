#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One folder per carved file type, named after the type, holding at most
// 2500 files; a full folder is followed by the type name with 1, 2, ... added.
class RawTypeFolders
{
public:
    struct Folder
    {
        unsigned long long id = 0;
        unsigned long long parentId = 0;
        QString name;
        unsigned long long fileCount = 0;   // the file that made the folder is not counted
    };
    using MakeFolder = std::function<void(Folder& folder)>;

    // The folder the next file of the type goes into. A new folder gets its
    // name here and is completed by `make` (id, parent, hand-over).
    Folder& FolderFor(const QString& typeName, const MakeFolder& make);
    void Clear();
    int Count() const { return static_cast<int>(m_folders.size()); }

    static constexpr unsigned long long kMaxCounted = 2498;

private:
    QHash<QString, Folder*> m_byName;
    std::vector<std::unique_ptr<Folder>> m_folders;
};
