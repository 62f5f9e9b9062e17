/*
 * Turns a picture file into a JPEG by running an outside program, chosen by the upper-cased
 * extension. ConvertIntoOtherExtension first reserves an output file, then lets Run start the tool
 * and wait for it, and at the end keeps exactly one of the two files. The programs and the time
 * limit come from one shared settings object, which is read anew at each run.
 */
#include "recovery/preview/ImageConversion.h"

#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/PreviewTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace {

bool IsCameraRaw(const QString& extension)
{
    // Upper case only; the caller converts the suffix before asking.
    static const QStringList raw = {
        QStringLiteral("NEF"), QStringLiteral("CRW"), QStringLiteral("CR2"), QStringLiteral("ORF"),
        QStringLiteral("SR2"), QStringLiteral("SRF"), QStringLiteral("K25"), QStringLiteral("KDC"),
        QStringLiteral("DCR"), QStringLiteral("RAF"), QStringLiteral("MRW"), QStringLiteral("PEF"),
        QStringLiteral("ARW"), QStringLiteral("DNG"), QStringLiteral("ERF"), QStringLiteral("NRW"),
        QStringLiteral("MOS"), QStringLiteral("RAW"), QStringLiteral("X3F")};
    return raw.contains(extension);
}

// A new output file beside the input, created by us before the tool writes
// into it, so the tool never follows a name someone else chose.
QString NewOutputFile(const QString& folder)
{
    QString path;
    // The descriptor is closed at once, since only the file's existence is needed to hold the
    // name.
    const int fd = CreateUniqueFile(folder, QStringLiteral("Converted.jpeg"), path);
    if (fd < 0)
        return QString();
    ::close(fd);
    return path;
}

bool Run(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    // Blocks the calling thread up to the limit. After the kill the second wait lets the process
    // end before its output file is removed.
    if (!process.waitForFinished(ConversionToolsInUse().timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

ConversionTools& ConversionToolsInUse()
{
    static ConversionTools tools;
    return tools;
}

QString ConvertIntoOtherExtension(QString path)
{
    path = path.trimmed();
    if (path.isEmpty())
        return QString();
    const QFileInfo input(path);
    // An absolute path starts with "/", so the tools cannot take a file name such as "-c.nef" for
    // an option.
    path = input.absoluteFilePath();
    const QString extension = input.suffix().toUpper();
    if (DecodedInProcess(extension))
        return path;

    const QString output = NewOutputFile(input.absolutePath());
    if (output.isEmpty())
        return path;

    QProcess process;
    bool converted;
    if (IsCameraRaw(extension)) {
        // The camera's own embedded preview, written to standard output.
        process.setStandardOutputFile(output, QIODevice::Truncate);
        converted = Run(process, ConversionToolsInUse().dcraw, {QStringLiteral("-c"), QStringLiteral("-e"), path});
    } else {
        // "[0]" picks the first frame or page, which keeps a picture with several from giving
        // several files. The "jpeg:" prefix sets the format whatever the output is called.
        converted = Run(process, ConversionToolsInUse().convert,
                        {path + QStringLiteral("[0]"), QStringLiteral("jpeg:") + output});
    }

    // The output existed before the tool ran, so its size and not its presence shows that
    // something was written.
    if (!converted || QFileInfo(output).size() == 0) {
        QFile::remove(output);
        return path;
    }
    QFile::remove(path);
    return output;
}
