#pragma once

#include "recovery/carving/RawTreeSink.h"

#include <QObject>

class ResultsSink;

// The carving scans' side of the results window: the tree operations go to
// the window's found-entry sink, the progress and status reports leave as
// signals that the scan thread relays to the window.
class ResultsRawTreeSink : public QObject, public RawTreeSink
{
    Q_OBJECT
public:
    // `results` null: the results window of pApp at each call.
    explicit ResultsRawTreeSink(ResultsSink* results = nullptr, QObject* parent = nullptr);

    void AddDirTreeRootItem(unsigned int fileSystemCode) override;
    void SetDirToTree(tagNTDIR* record, QChar* name, unsigned int fileSystemCode) override;
    void ProcessInfo(const QString& text) override;
    void SetStatusMsg(bool busy) override;
    void FileFoundForPID() override;
    void SetMaxProgressValue(unsigned long maximum) override;
    void SetProgressValue(unsigned long value) override;

signals:
    void OnProcessInfo(const QString& text);
    void OnSetStatusMsg(bool busy);
    void OnFileFoundForPID();
    void OnSetMaxProgressValue(unsigned long maximum);
    void OnSetProgressValue(unsigned long value);

private:
    ResultsSink* Target() const;

    ResultsSink* m_pResults;
};
