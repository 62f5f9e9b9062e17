#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// What a system tool printed: standard output and standard error together, in
// memory. "started" is false when the program could not be run at all.
struct ToolOutput
{
    bool started = false;
    int exitCode = -1;
    QByteArray text;

    // What a program that ran and printed `text` gives back; for stand-ins.
    static ToolOutput Printed(const QString& text, int exitCode = 0);

    QStringList Lines() const;
    QString FirstLine() const;
};

// Runs system tools as a program and an argument list, never through a shell
// and never through files. The macOS tool names that Linux lacks are answered
// by in-process stand-ins that print the text the callers parse.
class ToolRunner
{
public:
    using StandIn = std::function<ToolOutput(const QStringList& args)>;

    static ToolOutput Run(const QString& program, const QStringList& args);
    // The same with `input` written to the program's standard input, for
    // secrets that must never appear in an argument list. A stand-in for
    // input (see SetInputStandIn) sees it; an ordinary stand-in does not.
    static ToolOutput Run(const QString& program, const QStringList& args, const QByteArray& input);
    using InputStandIn = std::function<ToolOutput(const QStringList& args, const QByteArray& input)>;
    static void SetInputStandIn(const QString& program, InputStandIn standIn);

    // Replaces the stand-in of a program; an empty function removes it, so the
    // real program runs. Tests use this to give hand-written answers.
    static void SetStandIn(const QString& program, StandIn standIn);
    static bool HasStandIn(const QString& program);
    // The stand-in a program has now (empty when it has none), so that a
    // test that replaces it can put it back.
    static StandIn StandInOf(const QString& program);

    // Longest time a real program may run before it is killed.
    static constexpr int kTimeoutMs = 120000;
};
