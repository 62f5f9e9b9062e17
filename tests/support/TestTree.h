#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder tree for tests.
class TestTree
{
public:
    TestTree();

    QString Path(const QString& relative = QString()) const;
    // Writes a file, creating its folders.
    QString Write(const QString& relative, const QByteArray& content);
    // Writes an executable shell script.
    QString WriteScript(const QString& relative, const QByteArray& body);
    QString MakeDir(const QString& relative);
    // The folder "disks" filled with the small disk images the fixture script
    // make_disk_folder.sh writes (MBR, GPT and plain ones); "" when it failed.
    QString MakeDiskFolder();

private:
    QTemporaryDir m_dir;
};

// Reads a whole file ("" when it cannot be read).
QByteArray ReadFile(const QString& path);
// Waits up to `ms` for a file to appear.
bool WaitForFile(const QString& path, int ms);
