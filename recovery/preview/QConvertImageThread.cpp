/*
 * Emits a single signal per run on a low-priority thread, and waits in its destructor for that run
 * to end.
 */
#include "recovery/preview/QConvertImageThread.h"

#include <QMutexLocker>

QConvertImageThread::QConvertImageThread(QObject* parent)
    : QThread(parent)
{
}

QConvertImageThread::~QConvertImageThread()
{
    wait();
}

void QConvertImageThread::Start()
{
    if (!isRunning())
        start(QThread::LowPriority);
}

void QConvertImageThread::run()
{
    QMutexLocker lock(&m_mutex);
    emit ConvertImage();
}
