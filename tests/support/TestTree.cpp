/*
 * Builds files, folders and scripts under one directory, and reads files back or waits for them to
 * fill. The member functions turn relative names into full paths through Path, and WriteScript
 * builds on Write.
 */
#include "tests/support/TestTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

TestTree::TestTree() = default;

QString TestTree::Path(const QString& relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
}

QString TestTree::MakeDir(const QString& relative)
{
    QDir().mkpath(Path(relative));
    return Path(relative);
}

QString TestTree::MakeDiskFolder()
{
    const QString folder = MakeDir(QStringLiteral("disks"));
    const int rc = QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/make_disk_folder.sh"), {folder});
    // A script that cannot be started gives a negative code, so it also ends in an empty string.
    return rc == 0 ? folder : QString();
}

QString TestTree::Write(const QString& relative, const QByteArray& content)
{
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The path is returned even when opening fails.
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

QString TestTree::WriteScript(const QString& relative, const QByteArray& body)
{
    const QString path = Write(relative, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WaitForFile(const QString& path, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // A missing file has size 0, so absent and empty both mean waiting on; a non-empty file
        // may still be growing.
        if (QFileInfo(path).size() > 0)
            return true;
        // Lets work driven by this thread's event loop go on during the wait.
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    // One last look, which is the sole one when ms is 0.
    return QFileInfo(path).size() > 0;
}
