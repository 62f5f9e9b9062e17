#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// Outside readers of the sleuth kit that the file-system tests check against.

// One entry listed by the sleuth kit's fls.
struct ListedItem
{
    QString path;
    bool folder = false;
    bool deleted = false;
    QString inode;
};

// fls -r -p of an image (without the volume's own metadata entries).
QList<ListedItem> ListWithFls(const QString& image, long long sectorOffset = 0);
// The entries of a listing fls -r -p wrote, as ListWithFls gives them.
QList<ListedItem> ParseFlsListing(const QString& listing);
// fls -r -m / of an image with `options` before it (an offset, a file-system
// type, a volume): each entry's modification time (seconds since 1970) by its
// path. fls reads the times a file system keeps as local ones (FAT's) in the
// zone of TZ.
QMap<QString, long long> ModifiedWithFls(const QString& image, const QStringList& options = {});
// icat of one inode. Past a few reads of one volume, its live files come
// from one tsk_recover run instead of an icat each.
QByteArray ReadWithIcat(const QString& image, const QString& inode, long long sectorOffset = 0);
// icat of the file fls lists at `path` (deleted or not); empty when none.
QByteArray ReadPathWithIcat(const QString& image, const QString& path, long long sectorOffset = 0);
// The bytes of every live file of a listing, by inode: one tsk_recover copies
// them out (an icat per file made the cases with hundreds of files slow);
// icat reads what it leaves out.
QHash<QString, QByteArray> ReadLiveFiles(const QString& image, const QList<ListedItem>& items,
                                         long long sectorOffset = 0);
// The first sector of an inode's data as istat lists it; -1 when none is listed.
long long FirstSectorWithIstat(const QString& image, const QString& inode);
// A deleted entry's name compared without its first character, which the
// readers show differently.
QString Comparable(const QString& path, bool deleted);
