#pragma once

#include <QList>
#include <QObject>
#include <QTest>
#include <QVariant>

#include <type_traits>

// Records a signal that a worker thread emits, on the test's own thread, as a window receives it. A QSignalSpy
// records on the emitting thread while the test reads what it holds; this one is filled only while the test's
// thread takes its events (wait(), QTest::qWaitFor), so reading it never races the worker.
class QueuedSpy : public QObject
{
public:
    template <typename Sender, typename SignalOwner, typename... Arguments>
    QueuedSpy(const Sender* sender, void (SignalOwner::*signal)(Arguments...))
    {
        connect(sender, signal, this, [this](Arguments... arguments) {
            m_emissions.append(QVariantList{QVariant::fromValue(std::decay_t<Arguments>(arguments))...});
        }, Qt::QueuedConnection);
    }

    int count() const { return m_emissions.size(); }
    QVariantList takeFirst() { return m_emissions.takeFirst(); }
    const QVariantList& operator[](int index) const { return m_emissions[index]; }

    // Takes the test thread's events until one more emission has arrived.
    bool wait(int milliseconds)
    {
        const int before = count();
        return QTest::qWaitFor([this, before] { return count() > before; }, milliseconds);
    }

private:
    QList<QVariantList> m_emissions;
};
