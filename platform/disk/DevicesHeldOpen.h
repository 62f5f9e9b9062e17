#pragma once

#include <QString>

// While one lives (on any thread), every disk and partition device the disk
// facts are read from stays open, read-only, until the last one goes. The
// kernel drops a device's cached blocks when its last reader closes it, and
// building the drive list reads a disk's first blocks several times over (its
// facts, its volumes, a disc's sessions): held open, a disk gives them once.
class DevicesHeldOpen
{
public:
    DevicesHeldOpen();
    ~DevicesHeldOpen();
    DevicesHeldOpen(const DevicesHeldOpen&) = delete;
    DevicesHeldOpen& operator=(const DevicesHeldOpen&) = delete;

    // Opens `node` until the last holder goes, when one lives and the node is
    // not open already; does nothing otherwise.
    static void Hold(const QString& node);
};
