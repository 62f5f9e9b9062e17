/*
 * Starts a program, blocks until it ends or the wait runs out, and hands back its output.
 */
#include "tests/support/RunTool.h"

#include <QProcess>

bool RunTool(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    const bool ran = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    // Filled on failure too, with whatever was printed.
    if (output)
        *output = QString::fromLocal8Bit(tool.readAll()).trimmed();
    return ran;
}
