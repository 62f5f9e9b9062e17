#pragma once

#include <QMutex>

// One drive-list build at a time, whichever loader runs it. Code on another
// thread that walks the drive list holds the same lock, so it never sees a
// list being freed.
QMutex& DriveListBuildLock();

// Raised at the end of every build and whenever the whole list is replaced:
// a window that copied a record, or keeps record ids, can tell whether the
// list it came from is still the current one.
unsigned long long DriveListGeneration();

// The list was replaced by other records than a build makes (an image's, a
// reopened scan's): the ids and pointers of the list before mean nothing now.
void MarkDriveListReplaced();

// The build sequence: the whole disks, the volumes of one enumeration and a
// new optical-drive object that replaces the previous one. Takes the lock.
void BuildDriveList();
