#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

// What lsblk reports of this machine's block devices, by device name (disks
// and their partitions alike): name, size, log-sec, rm, label, mountpoint, type.
QHash<QString, QJsonObject> LsblkDevicesByName();

// lsblk prints numbers and flags as JSON numbers, booleans or texts by version.
long long LsblkNumber(const QJsonValue& value);
