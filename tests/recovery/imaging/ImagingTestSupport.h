#pragma once

#include <QMap>
#include <QString>

struct tagDriveInfo;

// The folder of tests/fixtures/make_imaging_source.sh (one disk, source.img),
// made once per test program.
QString ImagingSourceFolder();
QString ImagingSource();

// A whole-disk record of the source disk as the drive list has it.
tagDriveInfo SourceDiskRecord();

// Copies sectors first..end of the current drive into `path` with the copy
// thread and waits for it; the number of each result signal by name.
QMap<QString, int> CopyImage(const QString& path, long long first, long long end);

// The disk file `disk` (a path of at most 64 units, as a drive record holds)
// copied whole by the copy thread into `image`, trailer and all, as Create
// Image makes it; false when the copy was not whole or met unreadable sectors.
bool ImageOfDiskFile(const QString& disk, const QString& image);

// The trailer fields as the outside reader (read_trailer.py) prints them.
QMap<QString, QString> TrailerByScript(const QString& image);

// Create Image's save dialog, when it comes, answered with `destination`
// typed in; `message`, when given, receives the notice or question after it.
void AnswerImageDestination(const QString& destination, QString* message);

// While it lives, a file of this process cannot grow past `bytes`: writes
// beyond fail as on a full disk (the limit signal ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_saved[2];
    void (*m_previous)(int);
};

// `cmp -n bytes` of two files, skipping `skipA` bytes of the first.
bool SameBytes(const QString& a, long long skipA, const QString& b, long long bytes);
QByteArray Sha256Of(const QString& path);
