#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>

// A text one thread sets while another shows it: each read takes a whole
// copy, never one half-replaced.
class LockedText
{
public:
    LockedText& operator=(const QString& text)
    {
        QMutexLocker lock(&m_mutex);
        m_text = text;
        return *this;
    }
    operator QString() const
    {
        QMutexLocker lock(&m_mutex);
        return m_text;
    }

private:
    mutable QMutex m_mutex;
    QString m_text;
};
