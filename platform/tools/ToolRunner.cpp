/*
 * Answers a request to run a tool either from a table of in-process functions or by starting the
 * real program, and returns its output in memory as a ToolOutput. Both tables live in one
 * process-wide registry behind a mutex, which the setters, getters and Run share. Run looks the
 * name up first and starts a process only when neither table has an entry. A caller tells "could
 * not start" from "ran and failed" by the started flag, not by the exit code.
 */
#include "platform/tools/ToolRunner.h"

#include "platform/tools/MacToolStandIns.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

ToolOutput ToolOutput::Printed(const QString& text, int exitCode)
{
    ToolOutput output;
    output.started = true;
    output.exitCode = exitCode;
    output.text = text.toUtf8();
    return output;
}

// Splitting "a\r\nb\n" gives "a\r", "b" and an empty last piece; that piece is dropped and the
// carriage return cut, leaving "a" and "b". Empty text gives an empty list, which FirstLine relies
// on.
QStringList ToolOutput::Lines() const
{
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

QString ToolOutput::FirstLine() const
{
    const QStringList lines = Lines();
    return lines.isEmpty() ? QString() : lines.first();
}

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, ToolRunner::StandIn> standIns;
    QHash<QString, ToolRunner::InputStandIn> inputStandIns;

    Registry() { RegisterMacToolStandIns(standIns); }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

ToolOutput ToolRunner::Run(const QString& program, const QStringList& args)
{
    return Run(program, args, QByteArray());
}

ToolOutput ToolRunner::Run(const QString& program, const QStringList& args, const QByteArray& input)
{
    StandIn standIn;
    InputStandIn inputStandIn;
    {
        Registry& registry = TheRegistry();
        QMutexLocker lock(&registry.mutex);
        standIn = registry.standIns.value(program);
        inputStandIn = registry.inputStandIns.value(program);
    }
    if (inputStandIn)
        return inputStandIn(args, input);
    if (standIn)
        return standIn(args);

    ToolOutput output;
    if (QStandardPaths::findExecutable(program).isEmpty())
        return output;
    // Started through env so that the tool sees its bare name as argv[0], as
    // it would from a shell, and prints its messages as "ls: ..." and not
    // "/usr/bin/ls: ...". The arguments still pass unchanged.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/env"), QStringList{QStringLiteral("--"), program} + args,
                  input.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    if (!process.waitForStarted())
        return output;
    output.started = true;
    if (!input.isEmpty()) {
        process.write(input);
        process.waitForBytesWritten(kTimeoutMs);
    }
    // Signals end of input; a tool that reads to the end would otherwise wait until the timeout
    // kills it.
    process.closeWriteChannel();
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    output.text = process.readAll();
    // A killed or crashed program reports -1, yet started stays true and text keeps what it
    // printed before.
    output.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return output;
}

void ToolRunner::SetStandIn(const QString& program, StandIn standIn)
{
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    if (standIn)
        registry.standIns.insert(program, std::move(standIn));
    else
        registry.standIns.remove(program);
}

ToolRunner::StandIn ToolRunner::StandInOf(const QString& program)
{
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    return registry.standIns.value(program);
}

bool ToolRunner::HasStandIn(const QString& program)
{
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    return registry.standIns.contains(program);
}

void ToolRunner::SetInputStandIn(const QString& program, InputStandIn standIn)
{
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    if (standIn)
        registry.inputStandIns.insert(program, std::move(standIn));
    else
        registry.inputStandIns.remove(program);
}
