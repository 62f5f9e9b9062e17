#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>

// One folder of the destination, held open by its descriptor. Saving creates
// and tests everything relative to such a descriptor, never through a path
// or the working directory, so a link planted in the destination cannot send
// a write elsewhere: subfolders are entered without following links and
// files are created exclusively, never through an existing link.
class DestinationFolder
{
public:
    DestinationFolder() = default;
    ~DestinationFolder();
    DestinationFolder(DestinationFolder&& other) noexcept;
    DestinationFolder& operator=(DestinationFolder&& other) noexcept;
    DestinationFolder(const DestinationFolder&) = delete;
    DestinationFolder& operator=(const DestinationFolder&) = delete;

    // The folder the user chose.
    static DestinationFolder Open(const QString& path);

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // Absolute path, for messages and the dates of the folder itself.
    const QString& Path() const { return m_path; }

    // The subfolder `name` (a safe name), made when missing. An existing
    // folder of that name is entered; anything else of that name fails.
    DestinationFolder EnterOrMake(const QString& name) const;

    // What a folder says of a name: free only where the name is plainly
    // absent. A folder that cannot answer (a failing disk, a look-up
    // refused) leaves it unanswered, with errno saying why.
    enum class Name { Free, Taken, Unanswered };
    static Name Look(int folder, const QString& name);
    // Whether anything, also an unreadable file or a link, holds the name;
    // an unanswered name counts as held.
    bool Exists(const QString& name) const;
    // The first "Copy<n>_<name>" (n = 1, 2, ...) that `folder` says is free;
    // empty, with errno set, when the folder cannot answer.
    static QString FirstFreeCopyName(int folder, const QString& name);
    // A new regular file, opened for writing; -1 when the name is taken or
    // the folder refuses it.
    int CreateFile(const QString& name) const;
    // A new symbolic link to `target`; false when the name is taken. The
    // link is made, never followed.
    bool CreateLink(const QString& name, const QByteArray& target) const;
    // Removes a regular file (never a folder or what a link points to).
    bool RemoveFile(const QString& name) const;
    // Modification and access time of an entry of this folder ("" for the
    // folder itself), not following links.
    bool SetTimes(const QString& name, const timespec& modified) const;
    // An extended attribute of a regular file of this folder (never through
    // a link); false when the folder's file system does not keep it.
    bool SetAttribute(const QString& name, const QByteArray& key, const QByteArray& value) const;

private:
    DestinationFolder(int fd, QString path);
    int m_fd = -1;
    QString m_path;
};
