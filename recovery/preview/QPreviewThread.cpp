/*
 * Keeps one request slot behind m_mutex and serves it on a low-priority thread. The public entry
 * points overwrite the slot, so of several requests made during a job just the last is served.
 * run() empties the slot, and Job() extracts, converts if the options ask for it, decodes and
 * emits the picture with the mutex released. m_bServing tells a requester whether the loop will
 * look at the slot again or has to be started.
 */
#include "recovery/preview/QPreviewThread.h"

#include "recovery/core/SettingsStores.h"
#include "recovery/preview/ImageConversion.h"
#include "platform/pictures/PictureFile.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/results/tagNTDIR.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>

QPreviewThread::QPreviewThread(QObject* parent)
    : QThread(parent)
{
}

QPreviewThread::~QPreviewThread()
{
    // run() uses the members of this class, so it has to end before they are destroyed.
    StopAndWait();
}

void QPreviewThread::SetExtractor(Extractor extractor)
{
    QMutexLocker lock(&m_mutex);
    m_extractor = std::move(extractor);
}

void QPreviewThread::GetDosDir(void* entry, unsigned int fileSystem, QString name)
{
    if (!entry)
        return;
    Request(PreviewEntry::From(*static_cast<const tagNTDIR*>(entry)), fileSystem, name, false);
}

void QPreviewThread::GetDosDir(const PreviewEntry& entry, unsigned int fileSystem, QString name)
{
    Request(entry, fileSystem, name, false);
}

void QPreviewThread::GetPreviewT2M1ExistingFiles(void* entry, unsigned int fileSystem, QString path)
{
    if (!entry)
        return;
    Request(PreviewEntry::From(*static_cast<const tagNTDIR*>(entry)), fileSystem, path, true);
}

void QPreviewThread::Request(const PreviewEntry& entry, unsigned int fileSystem, const QString& text,
                             bool existing)
{
    QMutexLocker lock(&m_mutex);
    if (m_bStopping)
        return;
    m_entry = entry;
    m_entry.existingPath = existing ? text : QString();
    m_nFileSystem = fileSystem;
    m_bExistingFile = existing;
    if (existing)
        m_strExistingPath = text;
    else
        m_strFileName = text;
    m_bPending = true;
    // run() tests m_bPending under this same mutex before it clears m_bServing, so a loop marked
    // as serving cannot miss the request just stored.
    if (m_bServing)
        return;
    // A loop that found nothing pending may still be returning from run():
    // start() would do nothing then and this request would wait for the next.
    m_bServing = true;
    // Waiting with the mutex held cannot deadlock, because clearing m_bServing was the last thing
    // run() did under it.
    wait();
    start(QThread::LowPriority);
}

void QPreviewThread::StopAndWait()
{
    {
        QMutexLocker lock(&m_mutex);
        m_bStopping = true;
        m_bPending = false;
    }
    // The mutex is free here because run() and Job() take it before they can end.
    wait();
    QMutexLocker lock(&m_mutex);
    m_bStopping = false;
}

void QPreviewThread::run()
{
    // Serves the latest request, then any request that came in meanwhile.
    for (;;) {
        PreviewEntry entry;
        unsigned int fileSystem;
        QString text;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_bPending || m_bStopping) {
                m_bServing = false;
                return;
            }
            m_bPending = false;
            entry = m_entry;
            fileSystem = m_nFileSystem;
            text = m_bExistingFile ? m_strExistingPath : m_strFileName;
        }
        Job(entry, fileSystem, text);
    }
}

void QPreviewThread::Job(const PreviewEntry& entry, unsigned int fileSystem, const QString& text)
{
    if (fileSystem < 1 || fileSystem > 7)
        return;
    Extractor extractor;
    {
        QMutexLocker lock(&m_mutex);
        // Copied out so that a long extraction does not hold the mutex Request() needs.
        extractor = m_extractor;
    }
    if (!extractor)
        return;
    QString path = extractor(entry, fileSystem, text);
    if (path.isEmpty())
        return;

    const auto options = OpenOptionsStore();
    if (options->value(QStringLiteral("ConvertPreview"), false).toBool() && CheckFormatToConvert(text))
        path = ConvertIntoOtherExtension(path);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;

    const QImage image = ReadPictureFile(path);
    if (!image.isNull())
        emit SetPixmap(image);
    QFile::remove(path);
}
