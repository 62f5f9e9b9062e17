/*
 * Answers questions about the machine by running system tools and searching their text, and by
 * reading one SQLite table. Each public probe fetches the output and hands it to a small reader
 * that works on text alone, so the readers can be tried without the tools. An answer that is
 * missing or not understood ends as false. The hardware AES probes also depend on
 * pApp.m_nBootMode, which must be set before they are called.
 */
#include "recovery/DiskManager/EnvironmentProbes.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/core/GlobalApp.h"

#include <QAtomicInt>
#include <QDebug>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kProductVersion = QStringLiteral("ProductVersion:");
const QString kSipStatus = QStringLiteral("System Integrity Protection status:");
const QString kFilesystemProtections = QStringLiteral("Filesystem Protections:");
const QString kHardwareAes = QStringLiteral("Hardware AES Support:");

// The first match wins. With no match the empty string flows on, and the readers turn it into
// false.
QString LineContaining(const QStringList& lines, const QString& marker)
{
    for (const QString& line : lines) {
        if (line.contains(marker))
            return line;
    }
    return QString();
}

// Applies "enabled" then "disabled" to a flag, as the status lines say them.
void ReadSwitch(QString rest, const QString& marker, bool& flag)
{
    rest.remove(marker, Qt::CaseInsensitive);
    rest = rest.trimmed();
    // The word is searched for, not compared, so "enabled (Custom Configuration)." counts too.
    // "disabled" is tested last and wins if both words occur; with neither, the flag keeps the
    // caller's value.
    if (rest.contains(QLatin1String("enabled"), Qt::CaseInsensitive))
        flag = true;
    if (rest.contains(QLatin1String("disabled"), Qt::CaseInsensitive))
        flag = false;
}

bool DiskInfoSaysHardwareAes(const QString& disk)
{
    const QStringList lines =
        ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), disk}).Lines();
    return IsHardwareAesLine(LineContaining(lines, kHardwareAes));
}

// Recovery boot: any disk of the machine with hardware AES answers for all.
bool AnyDiskHasHardwareAes()
{
    const QStringList lines = ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("list")}).Lines();
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("/dev/disk")))
            continue;
        // A heading such as "/dev/disk0 (internal, physical):" is cut at the first space, leaving
        // "/dev/disk0" for diskutil info.
        const QString disk = line.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
        if (DiskInfoSaysHardwareAes(disk))
            return true;
    }
    return false;
}

} // namespace

bool IsSipVersionInRange(const QString& version)
{
    // Found anywhere in the text, so "10.15.7" matches through "10.15".
    for (const char* release : {"10.13", "10.14", "10.15", "10.16", "10.17"}) {
        if (version.contains(QLatin1String(release), Qt::CaseInsensitive))
            return true;
    }
    // Anchored at the start and closed by the dot, so that "10.11.6" is not taken for release 11.
    return version.startsWith(QLatin1String("11.")) || version.startsWith(QLatin1String("12."));
}

bool IsSipStatusEnabled(const QStringList& csrutilLines)
{
    // The defaults differ on purpose: without a status line the answer is no, while a missing
    // file-system line leaves the decision to the status. Status "enabled" with "Filesystem
    // Protections: disabled" gives true && false, so false.
    bool status = false;
    bool filesystem = true;
    for (const QString& line : csrutilLines) {
        if (line.contains(kSipStatus))
            ReadSwitch(line, kSipStatus, status);
        else if (line.contains(kFilesystemProtections))
            ReadSwitch(line, kFilesystemProtections, filesystem);
    }
    return status && filesystem;
}

bool IsAppleM1Brand(const QString& brandLine)
{
    // The whole string must match apart from case: "Apple M1 Pro" gives false.
    return brandLine.compare(QLatin1String("Apple M1"), Qt::CaseInsensitive) == 0;
}

bool IsHardwareAesLine(const QString& line)
{
    QString rest = line;
    rest.remove(kHardwareAes, Qt::CaseInsensitive);
    return rest.trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

bool IsValidSIPEnabled()
{
    QString version = LineContaining(ToolRunner::Run(QStringLiteral("sw_vers"), {}).Lines(), kProductVersion);
    version.remove(kProductVersion, Qt::CaseInsensitive);
    // Releases out of range, such as 10.12 or 13.0, answer false before csrutil is run, whatever
    // its setting.
    if (!IsSipVersionInRange(version.trimmed()))
        return false;
    return IsSipStatusEnabled(ToolRunner::Run(QStringLiteral("csrutil"), {QStringLiteral("status")}).Lines());
}

void SqlDatabasePolicy(bool* found, bool* allowed, const QString& database)
{
    // A machine without the database (every Linux machine) has simply not
    // allowed anything; opening it would only print driver warnings.
    if (!QFileInfo::exists(database))
        return;
    // Each call has a connection of its own, so that loader threads probing at
    // the same time never share one. The database is only read.
    static QAtomicInt serial;
    // The counter outlives the call, giving KextPolicy-0, KextPolicy-1 and so on. Reusing a name
    // would replace a connection another thread may still be using.
    const QString connection = QStringLiteral("KextPolicy-%1").arg(serial.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            qDebug() << "Database: connection ok";
        else
            qDebug() << "Error: connection with database failed";

        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "SELECT bundle_id, allowed, developer_name from kext_policy WHERE team_id = (:team_id)"));
        query.bindValue(QStringLiteral(":team_id"), QString::fromLatin1(kMakerTeamId));
        // A failed open does not return early: the query then fails here as well, and both results
        // keep the caller's values.
        if (!query.exec()) {
            qDebug() << query.lastError().text();
        } else {
            // One team id may have several rows, so each is checked for bundle id and developer
            // name, and the first that fits both decides.
            while (query.next()) {
                const QSqlRecord row = query.record();
                const QString bundleId = row.value(QStringLiteral("bundle_id")).toString();
                const qint64 rowAllowed = row.value(QStringLiteral("allowed")).toLongLong();
                const QString developer = row.value(QStringLiteral("developer_name")).toString();
                if (bundleId.compare(QLatin1String(kDiskReaderBundleId), Qt::CaseInsensitive) == 0
                    && developer.compare(QLatin1String(kMakerDeveloperName), Qt::CaseInsensitive) == 0) {
                    *found = true;
                    // Any other value leaves the caller's answer as it was.
                    if (rowAllowed == 0 || rowAllowed == 1)
                        *allowed = rowAllowed == 1;
                    break;
                }
            }
        }
        db.close();
    }
    // Qt wants no handle or query left on a connection when it is removed; the inner block has
    // destroyed both by now.
    QSqlDatabase::removeDatabase(connection);
}

bool IsUserFullyAllowedKEXT(const QString& database)
{
    // Both must start as false, because SqlDatabasePolicy writes to them only for a matching row.
    bool found = false;
    bool allowed = false;
    SqlDatabasePolicy(&found, &allowed, database);
    return found && allowed;
}

bool IsAppleM1ChipMachine()
{
    const QString brand = ToolRunner::Run(QStringLiteral("sysctl"),
                                          {QStringLiteral("-n"), QStringLiteral("machdep.cpu.brand_string")})
                              .FirstLine();
    return IsAppleM1Brand(brand);
}

bool IsHardwareEncryptionDisk(const QString& disk)
{
    // In this mode the disk argument plays no part in the answer.
    if (pApp.m_nBootMode == 32)
        return AnyDiskHasHardwareAes();
    return DiskInfoSaysHardwareAes(disk);
}

bool IsT2SecurityChipMachine()
{
    // Tested first because hardware AES alone would not rule out an M1 machine; a hit also saves
    // running diskutil.
    if (IsAppleM1ChipMachine())
        return false;
    return IsHardwareEncryptionDisk(QStringLiteral("/"));
}
