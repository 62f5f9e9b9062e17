#pragma once

#include <QString>

// Counts the times a file is opened, as the kernel reports them (inotify), by
// whatever code of this process or another opens it.
class OpenWatch
{
public:
    explicit OpenWatch(const QString& file);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool IsWatching() const { return m_watch >= 0; }
    // Opens since the watch began or since the last call.
    int Opens();

private:
    int m_fd = -1;
    int m_watch = -1;
};

// Descriptors of this process open on `file` now, with their access modes.
struct OpenDescriptors
{
    int count = 0;
    bool allReadOnly = true;
};
OpenDescriptors DescriptorsOn(const QString& file);
