/*
 * Answers questions about the system by running command-line tools and reading their text. Both
 * checks depend on m_nBootMode, which must be set first.
 */
#include "recovery/core/GlobalApp.h"

#include "platform/tools/ToolRunner.h"

#include <QDir>

#include <unistd.h>

bool GlobalApp::IsBigSurBootable()
{
    if (m_nBootMode != 32)
        return false;
    QString version;
    for (const QString& line : ToolRunner::Run(QStringLiteral("sw_vers"), {}).Lines()) {
        if (line.contains(QLatin1String("ProductVersion:"))) {
            version = line;
            break;
        }
    }
    // A line "ProductVersion: 11.6" is cut down to "11.6" and matches; "10.15.7" does not, and
    // neither does the empty text left when no such line was found.
    version.remove(QStringLiteral("ProductVersion:"), Qt::CaseInsensitive);
    version = version.trimmed();
    return version.startsWith(QLatin1String("11.")) || version.startsWith(QLatin1String("12."));
}

bool GlobalApp::IsFullDiskAccess()
{
    if (m_nBootMode == 32)
        return true;
    const QString line =
        ToolRunner::Run(QStringLiteral("ls"), {QDir::homePath() + QStringLiteral("/Library/Mail")}).FirstLine();
    // Only these two forms of error text count as refused access; any other first line answers
    // true.
    if (line.startsWith(QLatin1String("ls: Mail: "), Qt::CaseInsensitive))
        return false;
    if (line.startsWith(QLatin1String("ls: "), Qt::CaseInsensitive)
        && line.contains(QLatin1String("Operation not permitted"), Qt::CaseInsensitive))
        return false;
    return true;
}

int GlobalApp::CloseHandle(int fd)
{
    return ::close(fd);
}
