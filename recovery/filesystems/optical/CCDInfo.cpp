#include "recovery/filesystems/optical/CCDInfo.h"

#include <QDir>
#include <QFile>

CCDInfo::CCDInfo() = default;

void CCDInfo::EnumCDDrivesandLetters()
{
    m_listDrives.clear();
    m_listHasDisc.clear();
    const QDir block(QStringLiteral("/sys/block"));
    for (const QString& name : block.entryList({QStringLiteral("sr*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile size(block.filePath(name + QStringLiteral("/size")));
        const bool disc = size.open(QIODevice::ReadOnly) && size.readAll().trimmed().toLongLong() > 0;
        m_listDrives << QStringLiteral("/dev/") + name;
        m_listHasDisc << disc;
    }
}
