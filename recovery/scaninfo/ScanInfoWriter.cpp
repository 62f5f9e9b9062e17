/*
 * Lays out a scan-information file as raw structures in sequence: header, drive record and
 * details, then one node per stored entry. The calls run Open, WriteHead, WriteNode for each entry
 * that IsStoredEntry accepts, then Finish. FillCommonFields has to come before any PutField call,
 * because it zeroes the whole header first. Structures are written exactly as they lie in memory,
 * so changing their layout changes the file format. One shared failure flag turns later writes
 * into no-ops, so callers can test it once at the end.
 */
#include "recovery/scaninfo/ScanInfoWriter.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scaninfo/ScanInfoReader.h"

#include <QDateTime>
#include <QLocale>

#include <cstring>

using namespace ScanInfoFormat;

ScanInfoWriter::ScanInfoWriter(const QString& path) : m_file(path)
{
}

bool ScanInfoWriter::Open()
{
    m_bFailed = !m_file.open(QIODevice::ReadWrite | QIODevice::Truncate);
    return !m_bFailed;
}

void ScanInfoWriter::Write(const void* data, quint64 bytes)
{
    // The zero-length case also covers an entry without a name, whose null pointer is then not
    // handed to the file.
    if (m_bFailed || bytes == 0)
        return;
    if (m_file.write(static_cast<const char*>(data), static_cast<qint64>(bytes)) != static_cast<qint64>(bytes))
        m_bFailed = true;
}

void ScanInfoWriter::WriteZeros(quint64 bytes)
{
    static const char zeros[4096] = {};
    // Goes out in blocks of up to 4096 bytes: 10000 zeros become 4096, 4096 and 1808.
    while (bytes > 0 && !m_bFailed) {
        const quint64 step = qMin<quint64>(bytes, sizeof zeros);
        Write(zeros, step);
        bytes -= step;
    }
}

void ScanInfoWriter::WriteHead(const tagScanInfoHeader& header, const tagDriveInfo& drive,
                               const tagScanInfoDetails& details)
{
    // The clearing below is done on a copy, because the drive record itself stays in use after the
    // save.
    tagDriveInfo copy;
    std::memcpy(&copy, &drive, sizeof copy);
    // The volume key never leaves memory.
    std::memset(copy.APFSVolumeEntry.abyVolumeKey, 0, sizeof copy.APFSVolumeEntry.abyVolumeKey);
    // Addresses mean nothing once this process has ended.
    copy.pAttachedData = nullptr;
    copy.pNext = nullptr;
    copy.APFSVolumeEntry.pNext = nullptr;
    Write(&header, sizeof header);
    Write(&copy, sizeof copy);
    Write(&details, sizeof details);
}

void ScanInfoWriter::WriteNode(const tagNTDIR& entry)
{
    // Counting stops at kMaxNameUnits, which keeps the length within the single byte stored ahead
    // of the record.
    unsigned int units = 0;
    if (entry.pName)
        while (units < kMaxNameUnits && entry.pName[units] != 0)
            ++units;
    const unsigned char length = static_cast<unsigned char>(units);
    Write(&length, 1);
    Write(&entry, sizeof entry);
    // The name has no terminator in the file; the length byte tells where it ends, at two bytes
    // per unit.
    Write(entry.pName, 2u * units);
    if (entry.bAttributes & 0x10)
        return;
    // The blocks that follow depend on the record's own fields alone. A missing block is filled
    // with zeros, so the node's size can still be worked out from the record. A deleted file with
    // file system 5 gets both blocks, fork data first.
    if (entry.bFileSystem == 5) {
        if (entry.pHfsExtra)
            Write(entry.pHfsExtra, kHfsForkBytes);
        else
            WriteZeros(kHfsForkBytes);
    }
    if (entry.bExtraKind == 8 || (entry.bEntryFlags & EntryFlag::Deleted) || entry.bFileSystem == 1
        || entry.bFileSystem == 2) {
        if (entry.pCarveExtra)
            Write(entry.pCarveExtra, kLocationBytes);
        else
            WriteZeros(kLocationBytes);
    }
}

bool ScanInfoWriter::Finish()
{
    if (!m_file.isOpen())
        return false;
    // Buffered bytes may reach the disk only here or in close(), so both results count towards
    // success.
    if (!m_file.flush())
        m_bFailed = true;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        m_bFailed = true;
    return !m_bFailed;
}

bool IsStoredEntry(const tagNTDIR& entry)
{
    // Bit 0x10 marks a folder and 0x20 an archived entry. A folder with 0x10 alone and extension
    // id 7 is left out; with 0x30 it is kept.
    if (entry.bAttributes & 0x10)
        return (entry.bAttributes & 0x20) || entry.qwExtensionId == 0;
    return (entry.bAttributes & 0x20) != 0;
}

QString SavedAtText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    // Month and day carry no leading zero, as in "2024-3-7 Thu 14:05:09".
    return QString::number(date.year()) + QLatin1Char('-') + QString::number(date.month()) + QLatin1Char('-')
           + QString::number(date.day()) + QLatin1Char(' ')
           + QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ')
           + now.time().toString(Qt::TextDate);
}

QDateTime SavedAtTime(const QString& text)
{
    // The day's name between date and time is the writer's language's:
    // only the first and the last part are read.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return QDateTime();
    const QStringList day = parts.first().split(QLatin1Char('-'));
    if (day.size() != 3)
        return QDateTime();
    // A part that is no number turns into 0, which makes the date invalid and so the result too.
    const QDate date(day[0].toInt(), day[1].toInt(), day[2].toInt());
    const QTime time = QTime::fromString(parts.last(), QStringLiteral("HH:mm:ss"));
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

void PutField8(tagScanInfoHeader& header, unsigned int at, quint8 value)
{
    reinterpret_cast<unsigned char*>(&header)[at] = value;
}

void PutField16(tagScanInfoHeader& header, unsigned int at, quint16 value)
{
    // Copied bytewise because `at` need not be aligned for the value. The caller must keep the
    // offset plus the value's size inside the header.
    std::memcpy(reinterpret_cast<unsigned char*>(&header) + at, &value, sizeof value);
}

void PutField32(tagScanInfoHeader& header, unsigned int at, quint32 value)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&header) + at, &value, sizeof value);
}

void PutField64(tagScanInfoHeader& header, unsigned int at, quint64 value)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&header) + at, &value, sizeof value);
}

void FillCommonFields(tagScanInfoHeader& header, tagScanInfoDetails& details, const tagDriveInfo& drive,
                      quint8 engine, quint32 entryCount)
{
    std::memset(&header, 0, sizeof header);
    std::memset(&details, 0, sizeof details);
    header.dwEntryCount = entryCount;
    header.byFileSystem = engine;
    header.byAlwaysOne = 1;
    header.byLostVolumeVerified = drive.bLostVerified;
    // The quick scan flag wins when both flags are set.
    header.byScanMode = pApp.m_bQuickScan ? 1 : pApp.m_bDeepScan ? 2 : 0;
    const quint32 multiplier = drive.dwSectorMultiplier;
    // A multiplier of 0 is stored as 1, so the field holds a usable factor.
    header.dwSectorMultiplier = multiplier ? multiplier : 1;
    if (engine != kEngineHfsPlus)
        header.qwBytesFound = pApp.m_nBytesFound;

    // The two source texts, each within its 256-byte field.
    const quint32 pathBytes = qMin<quint32>(drive.dwDevicePathLength, sizeof drive.wszDevicePath);
    const quint32 nameBytes = qMin<quint32>(drive.dwNameLength, sizeof drive.wszDisplayName);
    header.dwDevicePathLength = pathBytes;
    header.dwDisplayNameLength = nameBytes;
    std::memcpy(header.wszDevicePath, drive.wszDevicePath, qMin<quint32>(pathBytes, sizeof header.wszDevicePath));
    std::memcpy(header.wszDisplayName, drive.wszDisplayName, qMin<quint32>(nameBytes, sizeof header.wszDisplayName));
    std::memcpy(header.szIdentity, ScanInfoIdentity(), sizeof kDataIdentity);
    std::memcpy(header.szCompany, kCompanyLine, sizeof kCompanyLine);

    const QString date = SavedAtText().left(31);
    std::memcpy(details.wszSavedAt, date.utf16(), 2u * static_cast<unsigned int>(date.size()));
    std::memcpy(details.wszDisplayName, drive.wszDisplayName, sizeof drive.wszDisplayName);
    details.wKind = kKindScanInfo;
}
