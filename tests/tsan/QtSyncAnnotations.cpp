// Qt's mutexes, threads and queued signals synchronise inside libQt5Core, which is built without
// ThreadSanitizer: the sanitizer never sees a QMutex being taken, a QThread::wait() returning after the thread's
// end or a queued signal reaching its slot, and reports every access these order as a race. In the
// ThreadSanitizer build each test program defines those exported functions itself, calls Qt's own through the
// dynamic linker and tells the sanitizer what ordering each call made: release before a mutex is given up,
// acquire once held; a thread releases when it finishes, wait() acquires; a signal or posted event releases
// before Qt queues it, the delivery of an event on the GUI thread acquires, and the end of a slot called across
// threads is ordered before the emitter goes on. Calls inside Qt stay inside Qt; only the suite's own calls go
// through here, which is what the check is for.
#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

template <typename Function>
Function QtOwn(const char* symbol)
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "ThreadSanitizer annotations: %s not found in Qt\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// What every signal and posted event releases and every event delivered on the GUI thread acquires.
char g_queuedHandOver;
// What the GUI thread releases once a slot called across threads has returned, which the emitting thread
// acquires once the signal has returned: a blocking queued signal reads and writes the emitter's arguments.
char g_slotReturned;

class DeliveryOrdering : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        __tsan_acquire(&g_queuedHandOver);
        if (event->type() != QEvent::MetaCall)
            return false;
        // The slot runs here so that its end is ordered before Qt frees the event and lets a blocked
        // emitter go on.
        receiver->event(event);
        __tsan_release(&g_slotReturned);
        return true;
    }
};

// The application's event filter sees every event of the GUI thread before its receiver.
void InstallDeliveryOrdering()
{
    QCoreApplication::instance()->installEventFilter(new DeliveryOrdering(QCoreApplication::instance()));
}

}   // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallDeliveryOrdering)

void QMetaObject::activate(QObject* sender, const QMetaObject* signalOwner, int localSignalIndex, void** arguments)
{
    static const auto own = QtOwn<void (*)(QObject*, const QMetaObject*, int, void**)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&g_queuedHandOver);
    own(sender, signalOwner, localSignalIndex, arguments);
    __tsan_acquire(&g_slotReturned);
}

void QMetaObject::activate(QObject* sender, int signalOffset, int localSignalIndex, void** arguments)
{
    static const auto own = QtOwn<void (*)(QObject*, int, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_release(&g_queuedHandOver);
    own(sender, signalOffset, localSignalIndex, arguments);
    __tsan_acquire(&g_slotReturned);
}

bool QMetaObject::invokeMethodImpl(QObject* receiver, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* result)
{
    static const auto own = QtOwn<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(&g_queuedHandOver);
    const bool invoked = own(receiver, slot, type, result);
    __tsan_acquire(&g_slotReturned);
    return invoked;
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto own =
        QtOwn<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&g_queuedHandOver);
    own(receiver, event, priority);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = QtOwn<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = QtOwn<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto own = QtOwn<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    own(this);
}

// The inline fast path of QBasicMutex is an atomic the sanitizer sees; only a contended lock or unlock
// goes into Qt.
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = QtOwn<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    own(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = QtOwn<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto own = QtOwn<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    own(this);
}

// A wait gives the mutex up and takes it again before it returns.
bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    static const auto own =
        QtOwn<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    const bool woken = own(this, mutex, deadline);
    __tsan_acquire(mutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    static const auto own = QtOwn<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    const bool woken = own(this, mutex, time);
    __tsan_acquire(mutex);
    return woken;
}

// The end of a thread: everything its run() did is ordered before a wait() or isFinished() that sees it ended.
// The finished signal is emitted on the thread itself after run(), so a direct connection releases there.
void QThread::start(Priority priority)
{
    static const auto own = QtOwn<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    static const char* const kReleasesAtEnd = "_tsanReleasesAtEnd";
    if (!property(kReleasesAtEnd).toBool()) {
        setProperty(kReleasesAtEnd, true);
        connect(this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    }
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = QtOwn<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto own = QtOwn<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = own(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::isFinished() const
{
    static const auto own = QtOwn<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    const bool finished = own(this);
    if (finished)
        __tsan_acquire(const_cast<QThread*>(this));
    return finished;
}

bool QThread::isRunning() const
{
    static const auto own = QtOwn<bool (*)(const QThread*)>("_ZNK7QThread9isRunningEv");
    const bool running = own(this);
    if (!running)
        __tsan_acquire(const_cast<QThread*>(this));
    return running;
}
