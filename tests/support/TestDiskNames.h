#pragma once

#include <QString>
#include <QTemporaryDir>

// The names under which tests serve their images as disks come from a range
// of their own, "disk900" and on: the machine's disks are numbered from disk0
// up, one number for each disk that comes, and no number is given twice, so
// a test's image and a disk attached to the machine cannot meet.
//
// Gives `bsdName` to `path`, taking it back from an image an earlier case
// served under it; a test failure when another disk holds the name.
void RegisterTestDisk(const QString& bsdName, const QString& path);

// While it lives, the disk facts list the disks of an empty folder of its own:
// whatever asks for the disks (the drive list, the checks of a save's source
// and destination) never lists or reads a disk of the machine.
class NoMachineDisks
{
public:
    NoMachineDisks();
    ~NoMachineDisks();
    NoMachineDisks(const NoMachineDisks&) = delete;
    NoMachineDisks& operator=(const NoMachineDisks&) = delete;

private:
    QTemporaryDir m_folder;
};
