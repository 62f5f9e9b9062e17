#pragma once

#include <QIcon>
#include <QString>

// Icons of found entries. Files get the icon theme's icon for the MIME type of
// their extension, looked up once per extension for the life of the process
// (pApp.m_hashIconCache, key "1." + extension); nothing is written to disk.
namespace EntryIcon {

// The small icon of a name: folders, deleted files, optical tracks and names
// without extension get the program's own pictures (the larger "Thumb" ones
// while the thumbnail view is active).
QIcon Small(const QString& name, unsigned char attributes, unsigned char status, bool thumbView);

// The large icon for an extension already cut from the name.
QIcon Big(const QString& extension, unsigned char attributes, unsigned char status);

// True when the cache holds a non-null icon under the key.
bool Cached(const QString& key);

}  // namespace EntryIcon
