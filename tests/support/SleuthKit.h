#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Outside readers of the test images: the sleuth kit's fls and icat.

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
// icat of one inode.
QByteArray ReadWithIcat(const QString& image, const QString& inode, long long sectorOffset = 0);
// A deleted entry's name compared without its first character, which the
// readers show differently.
QString Comparable(const QString& path, bool deleted);
