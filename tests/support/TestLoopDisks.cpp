/*
 * Attaches images through losetup and narrows the system's disk list to the devices made so far.
 * Each successful Attach adds to one device list, which gives the visible names and tells the
 * destructor what to detach.
 */
#include "tests/support/TestLoopDisks.h"

#include "platform/disk/DiskFacts.h"

#include <QFileInfo>
#include <QProcess>

TestLoopDisks::TestLoopDisks()
{
    // A placeholder that names no device, set before the first Attach.
    DiskFacts::SetSystemDisks({QStringLiteral("none attached yet")});
}

TestLoopDisks::~TestLoopDisks()
{
    DiskFacts::SetImageFolder(QString());
    for (const QString& device : qAsConst(m_devices))
        QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
}

QString TestLoopDisks::Attach(const QString& image, unsigned int sectorSize, bool writable)
{
    QStringList args{QStringLiteral("-f"), QStringLiteral("--show")};
    if (!writable)
        args.prepend(QStringLiteral("-r"));
    if (sectorSize)
        args << QStringLiteral("--sector-size") << QString::number(sectorSize);
    QProcess losetup;
    losetup.start(QStringLiteral("losetup"), args << image);
    if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0)
        return QString();
    const QString device = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    if (device.isEmpty())
        return QString();
    m_devices << device;
    QStringList names;
    // The list is rebuilt from all devices each time, as bare names: "/dev/loop3" becomes "loop3".
    for (const QString& attached : qAsConst(m_devices))
        names << QFileInfo(attached).fileName();
    DiskFacts::SetSystemDisks(names);
    return device;
}
