#include "photorepair/engine/SaveNames.h"

#include <QFileInfo>

namespace SaveNames {

bool IsThumbnailName(const QString& name)
{
    // The writers number up to three thumbnails; each belongs in the
    // thumbnail folder.
    for (const char* mark : {"_[T1]", "_[T2]", "_[T3]"}) {
        if (name.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool IsHeicName(const QString& name)
{
    const int dot = name.lastIndexOf('.');
    return dot >= 0 && name.mid(dot + 1).toUpper() == QLatin1String("HEIC");
}

QString SubFolderOf(const QString& name)
{
    if (IsThumbnailName(name))
        return QLatin1String(kThumbFolder) + '/';
    if (IsHeicName(name))
        return QLatin1String(kHeicFolder) + '/';
    return QString();
}

QString DestinationPath(const QString& destFolder, const QString& name)
{
    return destFolder + SubFolderOf(name) + name;
}

QString CopyName(int number, const QString& name)
{
    return QStringLiteral("Copy(%1)_").arg(number) + name;
}

bool Taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString ProposedFileName(const QString& destFolder, const QString& name)
{
    QString candidate = name;
    for (int k = 1; Taken(DestinationPath(destFolder, candidate)); ++k)
        candidate = CopyName(k, name);
    return candidate;
}

QString ProposedFolderName(const QString& parent, const QString& name)
{
    int k = 1;
    QString candidate = CopyName(k, name);
    while (QFileInfo(parent + '/' + candidate).isDir())
        candidate = CopyName(++k, name);
    return candidate;
}

} // namespace SaveNames
