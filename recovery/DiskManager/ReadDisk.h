#pragma once

#include <QChar>
#include <QString>
#include <QVector>

// The read family: every sector read of a device, a volume or an image file.
// Sector numbers count units of multiplier x 512 bytes (members without a
// multiplier use 512). Sources are opened read-only, never written.
//
// Result of every member: the number of bytes placed in the buffer, 0 at the
// end of the source, -1 on error. Callers take only a result above 0 as data.

int ReadDisk(QChar* path, long long sector, unsigned char* buffer, unsigned int size);
int _ReadDisk(unsigned int multiplier, QChar* path, long long sector, unsigned char* buffer, unsigned int size);

// `fd` 0: the member opens and closes the path itself; any other value is an
// open descriptor of the caller (-1 a failed open), which is never closed here.
int ReadDisk(QString path, long long sector, unsigned char* buffer, unsigned int size, int fd);
int _ReadDisk(unsigned int multiplier, QString path, long long sector, unsigned char* buffer,
              unsigned int size, int fd);
// The member every reader of a volume's contents reads through: with
// `decrypt`, what was read is deciphered when the current drive's reads are
// (ReadsDeciphered, an unlocked software-encrypted APFS volume). Readers of
// structures that lie unenciphered (superblocks, keybags) pass false.
int _ReadDisk(unsigned int multiplier, bool decrypt, QString path, long long sector, unsigned char* buffer,
              unsigned int size, int fd);

// Descriptor members; the path of the current source is used only for the
// disk-reader fallback.
long long ReadDisk(int fd, long long sector, unsigned char* buffer, unsigned int size);
long long _ReadDisk(unsigned int multiplier, int fd, long long sector, unsigned char* buffer, unsigned int size);

// Reads `size` bytes at byte `offset` of the source at `path`, for sources
// read in frames that are not whole 512-byte sectors (optical images).
long long ReadSourceBytes(const QString& path, unsigned long long offset, unsigned char* buffer, unsigned int size);

// Reads `count` sectors of the current source (an image file or a device).
int ReadFromFile(unsigned int multiplier, long long sector, unsigned char* buffer, unsigned int count);
// The sector read of a volume engine: `count` sectors at the absolute
// `sector` of the current source, from the image file when the source is
// one, else from the device through `fd` as the path members take it. A read
// that gives less than asked is asked again for the rest. True when every
// sector was read, or the source ended after some were (the rest is then
// zeros); false when a sector could not be read.
bool ReadSourceSectors(unsigned int multiplier, bool fromImage, long long sector, unsigned long count,
                       unsigned char* buffer, int fd);

// Reads on the calling thread that gave less than they asked (failed, or met
// the end of the source), counted for the life of the thread.
unsigned long long ShortReadsOnThisThread();

// Opens a source read-only; -1 on failure.
int OpenDisk(QString path);
// Closes a descriptor unless it is 0; always true.
bool CloseDisk(int fd);

// Largest request handed to the disk-reader library.
constexpr int kMaxFallbackRead = 62914560;

// How a read that touches an unreadable sector ends: a disk hands over what
// came before the sector (a read that starts on it fails); a device that
// fails the request whole, as a file system over a damaged medium does,
// gives nothing.
enum class UnreadableRead { StopsShort, FailsWhole };

// Reads of `path` by the path members, and by ReadFromFile and the descriptor
// members when `path` is the current source, that touch one of the listed 512-byte sectors behave as on
// a damaged medium, as `how` says. Lets callers' bad-sector handling be
// exercised without a failing device; an empty list clears it.
void SetUnreadableSectors(const QString& path, const QVector<long long>& sectors,
                          UnreadableRead how = UnreadableRead::StopsShort);
// Reads of `path`, as above, that run across one of the listed byte offsets
// give only the bytes before it, as a device may at any point; a read that
// starts there goes on. An empty list clears it.
void SetShortReads(const QString& path, const QVector<unsigned long long>& offsets);
// Whether reads of `path` are set above to fail or stop short: a reader that
// does not go through the read family (a mapping) reads through it then.
bool ReadFaultsSimulated(const QString& path);
// Whether reads of `path` must go through the read family: faults simulated
// on it, or the current drive a volume read through its fragments.
bool ReadsOnlyThroughFamily(const QString& path);
