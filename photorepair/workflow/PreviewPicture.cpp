/*
 * Loads the preview picture of a file, choosing the way by its suffix: HEIC goes through
 * heif-convert and a temporary PNG, others straight to ReadUprightPicture.
 */
#include "photorepair/workflow/PreviewPicture.h"

#include "platform/pictures/PictureFile.h"
#include "platform/tools/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QImage DecodeHeic(const QString& path, const QString& scratchFolder)
{
    if (scratchFolder.isEmpty() || !QDir().mkpath(scratchFolder))
        return QImage();
    const QString decoded = QDir(scratchFolder).filePath(QStringLiteral("preview.png"));
    // A leftover from an earlier call could otherwise pass for this file's picture. The names are
    // fixed, so calls sharing a folder must not overlap.
    QFile::remove(decoded);
    // A file of several top-level images gives numbered outputs; the first
    // is the primary picture.
    const QString numbered = QDir(scratchFolder).filePath(QStringLiteral("preview-1.png"));
    QFile::remove(numbered);
    const ToolOutput out = ToolRunner::Run(QStringLiteral("heif-convert"), {path, decoded});
    QImage picture;
    // When preview.png is absent after a successful run, preview-1.png is read; a failed start or
    // nonzero exit leaves the picture null.
    if (out.started && out.exitCode == 0)
        picture = ReadUprightPicture(QFileInfo::exists(decoded) ? decoded : numbered);
    QFile::remove(decoded);
    QFile::remove(numbered);
    return picture;
}

} // namespace

QImage LoadPreviewPicture(const QString& path, const QString& scratchFolder)
{
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("HEIC"))
        return DecodeHeic(path, scratchFolder);
    return ReadUprightPicture(path);
}
