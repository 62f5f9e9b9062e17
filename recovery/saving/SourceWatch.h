#pragma once

#include <QString>

// Tells a source that stopped reading (a disk pulled, an image cut short
// while it was read) from a source with unreadable sectors: a read that
// failed is asked about here, and only a source that can no longer be
// opened, has shrunk since the save began or no longer gives its first
// sector counts as lost.
class SourceWatch
{
public:
    // Notes the source's size as the save begins.
    void Start(const QString& path);
    bool Lost() const;

private:
    QString m_path;
    long long m_size = -1;
};
