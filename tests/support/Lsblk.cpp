/*
 * Runs lsblk with JSON output and turns its tree of disks and partitions into one flat table by
 * device name. LsblkNumber() then reads a value of that table whichever JSON type it came as.
 */
#include "tests/support/Lsblk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// Calls itself for the devices below each one. A device without children yields an empty array,
// which ends the descent; a device listed below two parents is stored once, with the last copy
// standing.
void Flatten(const QJsonArray& devices, QHash<QString, QJsonObject>* byName)
{
    for (const QJsonValue& value : devices) {
        const QJsonObject device = value.toObject();
        byName->insert(device.value(QStringLiteral("name")).toString(), device);
        Flatten(device.value(QStringLiteral("children")).toArray(), byName);
    }
}

} // namespace

QHash<QString, QJsonObject> LsblkDevicesByName()
{
    QProcess lsblk;
    // -b gives sizes as plain byte counts instead of texts such as "1.8T", and -J gives JSON.
    lsblk.start(QStringLiteral("lsblk"), {QStringLiteral("-b"), QStringLiteral("-J"), QStringLiteral("-o"),
                                          QStringLiteral("NAME,SIZE,LOG-SEC,RM,LABEL,MOUNTPOINT,TYPE")});
    lsblk.waitForFinished();
    QHash<QString, QJsonObject> byName;
    // If lsblk is missing or prints no JSON, each step of this chain yields an empty value, so the
    // result is an empty table and no error.
    Flatten(QJsonDocument::fromJson(lsblk.readAllStandardOutput()).object().value(QStringLiteral("blockdevices")).toArray(),
            &byName);
    return byName;
}

// The text "512" and the number 512 both give 512, and true gives 1. A null value or a text that
// is no number gives 0.
long long LsblkNumber(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().toLongLong();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return static_cast<long long>(value.toDouble());
}
