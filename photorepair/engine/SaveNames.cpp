/*
 * Sorts repaired outputs into the parts of a save folder and proposes names still free there.
 * PartOf picks the subfolder, DestinationPath joins the pieces, and ProposedFileName probes the
 * joined paths through Taken. Nothing is created or reserved, so an answer holds only until the
 * disk changes.
 */
#include "photorepair/engine/SaveNames.h"

#include <QFileInfo>

namespace SaveNames {

namespace {

// The part a name alone points to: the writers mark up to three thumbnails
// of a photo in their names, and keep a rebuilt HEIC apart.
QString PartOfName(const QString& name)
{
    for (const char* mark : {"_[T1]", "_[T2]", "_[T3]"}) {
        if (name.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return QLatin1String(kThumbFolder) + '/';
    }
    const int dot = name.lastIndexOf('.');
    // Without the dot check, mid(0) would take a bare "heic" for an extension.
    if (dot >= 0 && name.mid(dot + 1).toUpper() == QLatin1String("HEIC"))
        return QLatin1String(kHeicFolder) + '/';
    return QString();
}

} // namespace

QString PartOf(const QString& runFolder, const QString& name, const QString& writtenAt)
{
    if (writtenAt.startsWith(runFolder) && writtenAt.endsWith(QLatin1Char('/') + name)) {
        // With runFolder "/r/", "/r/HEIC_Repaired/a.heic" leaves "HEIC_Repaired/"; any other
        // subfolder falls through to the name.
        const QString written = writtenAt.mid(runFolder.size()).chopped(name.size());
        if (written.isEmpty() || written == QLatin1String(kThumbFolder) + '/' ||
            written == QLatin1String(kHeicFolder) + '/')
            return written;
    }
    return PartOfName(name);
}

QString DestinationPath(const QString& destFolder, const QString& part, const QString& name)
{
    return destFolder + part + name;
}

QString CopyName(int number, const QString& name)
{
    return QStringLiteral("Copy(%1)_").arg(number) + name;
}

bool Taken(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a dangling one needs isSymLink().
    return info.exists() || info.isSymLink();
}

QString ProposedFileName(const QString& destFolder, const QString& part, const QString& name)
{
    QString candidate = name;
    // Numbers prefix the original name, giving "Copy(2)_a.jpg", not "Copy(2)_Copy(1)_a.jpg".
    for (int k = 1; Taken(DestinationPath(destFolder, part, candidate)); ++k)
        candidate = CopyName(k, name);
    return candidate;
}

QString ProposedFolderName(const QString& parent, const QString& name)
{
    int k = 1;
    // Unlike ProposedFileName, the bare name is never tried.
    QString candidate = CopyName(k, name);
    while (QFileInfo(parent + '/' + candidate).isDir())
        candidate = CopyName(++k, name);
    return candidate;
}

} // namespace SaveNames
