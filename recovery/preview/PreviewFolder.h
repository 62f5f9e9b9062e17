#pragma once

#include <QString>

#include <memory>
#include <sys/types.h>

class QTemporaryDir;

// The folder that files extracted for a preview are written into: private to
// this run of the program (mode 0700, under the system's temporary folder),
// with every file created under its own new name, so no extraction removes
// another's file and nothing follows a link planted in its place.
class PreviewFolder
{
public:
    PreviewFolder();
    ~PreviewFolder();
    PreviewFolder(const PreviewFolder&) = delete;
    PreviewFolder& operator=(const PreviewFolder&) = delete;

    // The folder of this run, made at first use.
    static PreviewFolder& Run();

    bool IsValid() const;
    QString Path() const;

    // Creates a new file for `name` (already a safe file name) and returns its
    // open descriptor and path; when the name is taken, "-2", "-3" ... go
    // before the extension. -1 and an empty path on failure.
    int CreateFile(const QString& name, QString& path) const;

    // True when the folder lies on the device or image being scanned (or on a
    // partition of it): writing there could overwrite what is to be recovered.
    bool LiesOn(const QString& sourcePath) const;

    // The number of files currently in the folder.
    int FileCount() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Creates a new file for `name` in `folder` and returns its open descriptor
// and path: never over an existing file and never through a link; when the
// name is taken, "-2", "-3" ... go before the extension. -1 on failure.
int CreateUniqueFile(const QString& folder, const QString& name, QString& path);

