#pragma once

#include <QChar>
#include <QString>

struct tagNTDIR;

// What the carving scans need of the results and of their engine's signals:
// the results window's tree operations and the progress and status signals
// that the scan thread relays to it. An engine implements it over its results
// window and its own signals; tests record what arrives.
class RawTreeSink
{
public:
    virtual ~RawTreeSink() = default;

    virtual void AddDirTreeRootItem(unsigned int fileSystemCode) = 0;
    // Copies the record into the found-entry list and files it under its parent.
    virtual void SetDirToTree(tagNTDIR* record, QChar* name, unsigned int fileSystemCode) = 0;

    virtual void ProcessInfo(const QString& text) = 0;
    virtual void SetStatusMsg(bool busy) = 0;
    virtual void FileFoundForPID() = 0;
    virtual void SetMaxProgressValue(unsigned long maximum) = 0;
    virtual void SetProgressValue(unsigned long value) = 0;
};
