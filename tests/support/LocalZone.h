#pragma once

#include <QByteArray>

// The zone of this process's local-time conversions (the C library's and
// Qt's), for as long as the object lives; then the zone it found again.
class LocalZone
{
public:
    explicit LocalZone(const char* tz);
    ~LocalZone();
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool m_wasSet;
    QByteArray m_old;
};
