/*
 * Passes what a carving scan reports on to the results window by two routes. Tree calls run
 * directly, in the caller's thread, on the sink that Target() picks anew for each call; without a
 * sink the call does nothing. Progress and status calls touch no sink and only emit the matching
 * signal.
 */
#include "recovery/carving/ResultsRawTreeSink.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"

ResultsRawTreeSink::ResultsRawTreeSink(ResultsSink* results, QObject* parent)
    : QObject(parent)
    , m_pResults(results)
{
}

ResultsSink* ResultsRawTreeSink::Target() const
{
    // A sink given to the constructor wins; the window pointer is read late, so a window set after
    // construction is still found.
    if (m_pResults)
        return m_pResults;
    return pApp.m_pResultsWindow;
}

void ResultsRawTreeSink::AddDirTreeRootItem(unsigned int fileSystemCode)
{
    if (ResultsSink* results = Target())
        results->AddDirTreeRootItem(fileSystemCode);
}

void ResultsRawTreeSink::SetDirToTree(tagNTDIR* record, QChar* name, unsigned int fileSystemCode)
{
    if (ResultsSink* results = Target())
        results->SetDirToTree(record, name, fileSystemCode);
}

void ResultsRawTreeSink::ProcessInfo(const QString& text)
{
    emit OnProcessInfo(text);
}

void ResultsRawTreeSink::SetStatusMsg(bool busy)
{
    emit OnSetStatusMsg(busy);
}

void ResultsRawTreeSink::FileFoundForPID()
{
    emit OnFileFoundForPID();
}

void ResultsRawTreeSink::SetMaxProgressValue(unsigned long maximum)
{
    emit OnSetMaxProgressValue(maximum);
}

void ResultsRawTreeSink::SetProgressValue(unsigned long value)
{
    emit OnSetProgressValue(value);
}
