/*
 * Mounts an exFAT image through a loop device and the exfat-fuse driver, and takes both down again
 * in reverse order. The constructor goes step by step and stops at the first failure, leaving its
 * reason in m_why; m_loop and m_mount hold only what was really set up. Unmount() works from those
 * two, so it fits a half-finished start, a full mount and a second call alike.
 */
#include "tests/support/ExFatFuseMount.h"

#include "tests/support/RunTool.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

ExFatFuseMount::ExFatFuseMount(const QString& image)
{
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting needs root");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        m_why = QStringLiteral("no FUSE here (/dev/fuse is missing)");
        return;
    }
    const QString mount = image + QStringLiteral(".mount");
    QString output;
    // losetup takes the first free loop device, and --show makes it print the device's name, which
    // goes into m_loop for the mount and the later detach.
    if (!QDir().mkpath(mount)
        || !RunTool(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &m_loop)
        || !m_loop.startsWith(QLatin1String("/dev/"))) {
        // Whatever else losetup printed is no device, so it must not stay for Unmount() to detach.
        m_loop.clear();
        m_why = QStringLiteral("no loop device can be made here");
        return;
    }
    if (!RunTool(QStringLiteral("mount.exfat-fuse"), {QStringLiteral("-o"), QStringLiteral("noatime"), m_loop, mount},
                 &output)) {
        m_why = QStringLiteral("mount.exfat-fuse cannot mount here: ") + output;
        // m_mount is still empty here, so this detaches the loop device alone.
        Unmount();
        return;
    }
    // Set last: a non-empty path tells callers, and Unmount(), that the volume is mounted.
    m_mount = mount;
}

ExFatFuseMount::~ExFatFuseMount()
{
    Unmount();
}

bool ExFatFuseMount::Unmount()
{
    bool ok = true;
    // The volume goes first, since the loop device is in use while it is mounted.
    if (!m_mount.isEmpty())
        ok = RunTool(QStringLiteral("umount"), {m_mount});
    m_mount.clear();
    // The call stands before `&& ok` so that the detach is tried even when umount failed. Clearing
    // both names makes a further call do nothing and return true.
    if (!m_loop.isEmpty())
        ok = RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop}) && ok;
    m_loop.clear();
    return ok;
}
