/*
 * Keeps one private temporary directory per run and hands out newly created files in it. The
 * constructor settles whether the folder is usable, and the other methods read that result from
 * the stored path, where empty means unusable. File creation tries numbered names until one is
 * free, and a separate check lets callers compare the folder's storage with the scanned source
 * before they write.
 */
#include "recovery/preview/PreviewFolder.h"

#include "platform/disk/DeviceNames.h"
#include "recovery/saving/DestinationCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr int kMaxAttempts = 10000;

// Attempt 1 keeps the name as it is. For attempt 2, "a.tar.gz" becomes "a.tar-2.gz", while
// ".profile", whose only dot is at position 0, becomes ".profile-2".
QString NumberedName(const QString& name, int n)
{
    if (n < 2)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QStringLiteral("-%1").arg(n);
    return name.left(dot) + QStringLiteral("-%1").arg(n) + name.mid(dot);
}

} // namespace

PreviewFolder::PreviewFolder()
    : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/preview-XXXXXX")))
{
    if (!m_dir->isValid())
        return;
    // The folder name the rest of the program knows, inside the private one.
    const QString inner = m_dir->path() + QStringLiteral("/.ZuderazMacTemp");
    // The path is stored only once the directory exists, so a failed mkdir leaves the object
    // invalid.
    if (::mkdir(QFile::encodeName(inner).constData(), 0700) == 0)
        m_path = inner;
}

// Defaulted here because unique_ptr needs the complete QTemporaryDir type; destroying m_dir also
// removes the files still in the folder.
PreviewFolder::~PreviewFolder() = default;

PreviewFolder& PreviewFolder::Run()
{
    static PreviewFolder folder;
    return folder;
}

bool PreviewFolder::IsValid() const
{
    return !m_path.isEmpty();
}

QString PreviewFolder::Path() const
{
    return m_path;
}

int PreviewFolder::CreateFile(const QString& name, QString& path) const
{
    path.clear();
    if (!IsValid())
        return -1;
    return CreateUniqueFile(m_path, name, path);
}

int CreateUniqueFile(const QString& folder, const QString& name, QString& path)
{
    path.clear();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return -1;
    for (int n = 1; n <= kMaxAttempts; ++n) {
        const QString candidate = folder + QLatin1Char('/') + NumberedName(name, n);
        // O_EXCL makes the existence test and the creation one atomic step, so two callers cannot
        // get the same file. The caller has to close the descriptor.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        // Only a taken name is worth trying with another number.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Also false for an unusable folder, so callers must test IsValid() as well.
bool PreviewFolder::LiesOn(const QString& sourcePath) const
{
    if (!IsValid() || sourcePath.isEmpty())
        return false;
    SourceIdentity source;
    if (!IdentifySource(DeviceNames::Resolve(sourcePath), &source))
        return false;
    // A whole disk holds its partitions; a partition holds only itself.
    if (!source.image)
        source.wholeDisk = !QFileInfo::exists(QStringLiteral("/sys/dev/block/%1:%2/partition")
                                                  .arg(major(source.device))
                                                  .arg(minor(source.device)));
    // The folder followed through its mounts and loop devices, as for a
    // save: an image file holds it when the folder lies in a mount of it.
    const BlockTopology system = BlockTopology::System();
    return JudgeDestination(StorageOfFolder(m_path, system), false, source, system) != DestinationVerdict::Accepted;
}

int PreviewFolder::FileCount() const
{
    if (!IsValid())
        return 0;
    return QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
}
