/*
 * Ties test images to disk names, and points the disk facts at a temporary folder while a guard
 * object lives.
 */
#include "tests/support/TestDiskNames.h"

#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"

#include <QSet>

#include <gtest/gtest.h>

void RegisterTestDisk(const QString& bsdName, const QString& path)
{
    // Names registered through here; one that something else holds is not unregistered.
    static QSet<QString> given;
    if (given.contains(bsdName))
        DeviceNames::Unregister(bsdName);
    if (DeviceNames::Register(bsdName, path))
        given.insert(bsdName);
    else
        ADD_FAILURE() << "the name " << bsdName.toStdString() << " is held by another disk";
}

NoMachineDisks::NoMachineDisks()
{
    DiskFacts::SetImageFolder(m_folder.path());
}

NoMachineDisks::~NoMachineDisks()
{
    DiskFacts::SetImageFolder(QString());
}
