/*
 * Makes APFS test images with outside tools, mkapfs for an empty container and gzip for a stored
 * one. Both functions hand back their `path` argument on success and an empty string otherwise, so
 * a caller needs to test only the result.
 */
#include "tests/support/ApfsImages.h"

#include <QFile>
#include <QProcess>

QString MakeEmptyApfsContainer(const QString& path, const QString& label)
{
    QFile file(path);
    // mkapfs formats the space it finds, so the file gets its full 130 MiB (136314880 bytes)
    // first.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(130LL * 1024 * 1024))
        return QString();
    file.close();
    // execute() gives a negative value when the tool cannot start or crashes, so the test for 0
    // covers those cases too.
    return QProcess::execute(QStringLiteral("mkapfs"), {QStringLiteral("-L"), label, path}) == 0 ? path : QString();
}

QString UnpackMacApfsContainer(const QString& path)
{
    QProcess unpack;
    unpack.setStandardOutputFile(path);
    unpack.start(QStringLiteral("gzip"),
                 {QStringLiteral("-dc"), QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/mac-made/apfs.raw.gz")});
    // The exit code means something only after a normal exit; waitForFinished() is already false
    // when gzip did not start or ran past 60 s.
    return unpack.waitForFinished(60000) && unpack.exitStatus() == QProcess::NormalExit && unpack.exitCode() == 0
               ? path
               : QString();
}
