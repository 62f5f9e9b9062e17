#pragma once

#include "platform/tools/ToolRunner.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Hand-written macOS tool output for the parsers: while an object lives, the
// named programs answer with the given texts; the Linux stand-ins come back
// when it goes.
class FakeDiskTools
{
public:
    using Answer = std::function<QString(const QStringList& args)>;

    FakeDiskTools();
    ~FakeDiskTools();

    // Every call of `program` gets the answer; the calls are recorded.
    void Set(const QString& program, Answer answer);
    // "diskutil info <what>" pages by `what`; other diskutil verbs by their
    // first two arguments joined with a blank ("list", "apfs list").
    void SetDiskutil(const QHash<QString, QString>& pages);

    QStringList Calls() const { return *m_calls; }

private:
    QStringList m_programs;
    std::shared_ptr<QStringList> m_calls;
};
