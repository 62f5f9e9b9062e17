#pragma once

#include "recovery/preview/PreviewEntry.h"

#include <QImage>
#include <QMutex>
#include <QThread>

#include <functional>

// The running preview: while a scan runs, graphics files that the engines
// find are extracted, optionally converted, decoded and handed to the
// results window as pictures. Requests never wait for a job: the last
// request is kept and served as soon as the thread is free, so a scan thread
// that asks is never held up by an extraction.
class QPreviewThread : public QThread
{
    Q_OBJECT
public:
    // Writes the file of a request into the preview folder and returns its
    // path (empty when nothing was written): entry copy, file-system code, name.
    using Extractor = std::function<QString(const PreviewEntry&, unsigned int, const QString&)>;

    explicit QPreviewThread(QObject* parent = nullptr);
    ~QPreviewThread() override;

    void SetExtractor(Extractor extractor);

    // A file to be read from the source device. The entry's fields are copied
    // here; the entry may go away as soon as this returns.
    void GetDosDir(void* entry, unsigned int fileSystem, QString name);
    void GetDosDir(const PreviewEntry& entry, unsigned int fileSystem, QString name);
    // A file that still exists on a mounted volume, by its full path.
    void GetPreviewT2M1ExistingFiles(void* entry, unsigned int fileSystem, QString path);

    // Drops any waiting request, and returns once the running job has ended.
    // Called before the found-entry list is freed.
    void StopAndWait();

signals:
    void SetPixmap(QImage image);

protected:
    void run() override;

private:
    void Request(const PreviewEntry& entry, unsigned int fileSystem, const QString& text, bool existing);
    void Job(const PreviewEntry& entry, unsigned int fileSystem, const QString& text);

    QMutex m_mutex;
    PreviewEntry m_entry;
    QString m_strFileName;
    unsigned int m_nFileSystem = 0;
    bool m_bExistingFile = false;
    QString m_strExistingPath;
    bool m_bPending = false;
    bool m_bStopping = false;
    bool m_bServing = false;   // run() is serving requests and will see a new one
    Extractor m_extractor;
};
