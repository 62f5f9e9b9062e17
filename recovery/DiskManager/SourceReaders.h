#pragma once

#include <QString>

// While a scope lives on a thread, the path members of the read family keep
// each source they open on that thread open and reuse its descriptor: a scan
// or a save reads a device or image thousands of times, and opening it for
// every read costs more than the read. Scopes nest; the outermost one closes
// what its thread opened. Descriptors are read-only and never shared between
// threads.
class SourceReaderScope
{
public:
    SourceReaderScope();
    ~SourceReaderScope();
    SourceReaderScope(const SourceReaderScope&) = delete;
    SourceReaderScope& operator=(const SourceReaderScope&) = delete;
};

// The descriptor of `path` kept by this thread's scope, opened on first use
// with `open`: -1 when it cannot be opened, 0 when no scope is active here.
int KeptSourceReader(const QString& path, int (*open)(const QString& path));

// A number of its own for each outermost scope this thread begins, 0 outside
// any: what was read through a scope's descriptors is known to be what the
// source holds only while the number stays the same.
unsigned long long SourceReaderScopeSerial();
