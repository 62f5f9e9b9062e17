/*
 * Answers a handful of macOS commands from what Linux offers, such as Qt's system information and
 * the XDG MIME lists, or with a fixed sentence. Registration ties each function to its command
 * name; the arguments it receives start after that name. A request that is not supported gets an
 * error text, except from sw_vers, which ignores its arguments. Opening a bundle is the one answer
 * with an effect beyond the returned text.
 */
#include "platform/tools/MacToolStandIns.h"

#include "platform/bundle/BundleLauncher.h"
#include "platform/tools/DiskToolStandIns.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSysInfo>

namespace {

QString CpuBrand()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (!cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!cpuinfo.atEnd()) {
        const QString line = QString::fromUtf8(cpuinfo.readLine());
        if (line.startsWith(QLatin1String("model name"))) {
            const int colon = line.indexOf(QLatin1Char(':'));
            return line.mid(colon + 1).trimmed();
        }
    }
    return QString();
}

// The desktop file that handles web links for the invoking user, from the XDG
// MIME-application lists ("firefox.desktop"), or empty.
QString XdgWebLinkHandler()
{
    QStringList folders;
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The order is the order of preference, the user's own folder first and the system-wide list
    // last. An empty XDG_CONFIG_HOME counts as unset.
    folders << (configHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configHome);
    // The default serves only when the variable is unset; set but empty, it adds no folder.
    const QString configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    folders << configDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/share/applications");
    for (const QString& folder : qAsConst(folders)) {
        const QString list = folder + QStringLiteral("/mimeapps.list");
        if (!QFile::exists(list))
            continue;
        QFile file(list);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // Starts afresh for each list. The same key can also stand in other groups, and only the
        // one under [Default Applications] names the default.
        bool inDefaults = false;
        while (!file.atEnd()) {
            // Each group heading turns the flag on or off. The first key found ends the whole
            // search, and of "one.desktop;two.desktop;" only "one.desktop" is returned.
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('[')))
                inDefaults = line == QLatin1String("[Default Applications]");
            else if (inDefaults && line.startsWith(QLatin1String("x-scheme-handler/http=")))
                return line.mid(line.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(';')).value(0).trimmed();
        }
    }
    return QString();
}

} // namespace

// "defaults read <home>/Library/Preferences/com.apple.LaunchServices": the
// LaunchServices handler list, made from the XDG default web browser; the
// handler's identifier is the desktop file's name ("firefox" for firefox.desktop).
ToolOutput DefaultsStandIn(const QStringList& args)
{
    if (args.value(0) != QLatin1String("read") || !args.value(1).endsWith(QLatin1String("com.apple.LaunchServices")))
        return ToolOutput::Printed(QStringLiteral("defaults: only the LaunchServices handlers can be read on this system\n"), 1);
    QString handler = XdgWebLinkHandler();
    if (handler.endsWith(QLatin1String(".desktop")))
        handler.chop(8);
    // The name goes between quotes in the dump, and a quote within it would end the string early.
    handler.remove(QLatin1Char('"'));
    QString dump = QStringLiteral("{\n    LSHandlers =     (\n");
    // With no handler the list stays empty but well formed, and the answer goes out without the
    // error code.
    if (!handler.isEmpty()) {
        // Only the http key was looked up; its handler is listed for https as well.
        for (const char* scheme : {"https", "http"}) {
            dump += QStringLiteral("                {\n            LSHandlerRoleAll = \"%1\";\n"
                                   "            LSHandlerURLScheme = %2;\n        },\n")
                        .arg(handler, QLatin1String(scheme));
        }
    }
    dump += QStringLiteral("    );\n}\n");
    return ToolOutput::Printed(dump);
}

// The running system's name and version, in the form the version checks read.
ToolOutput SwVersStandIn(const QStringList&)
{
    // All three rows are printed on each call, with the kernel version in the place of the build.
    return ToolOutput::Printed(QStringLiteral("ProductName:\t%1\nProductVersion:\t%2\nBuildVersion:\t%3\n")
                      .arg(QSysInfo::productType(), QSysInfo::productVersion(),
                           QSysInfo::kernelVersion()));
}

// Linux has no System Integrity Protection.
ToolOutput CsrutilStandIn(const QStringList& args)
{
    if (args.value(0) == QLatin1String("status"))
        return ToolOutput::Printed(QStringLiteral("System Integrity Protection status: disabled.\n"));
    return ToolOutput::Printed(QStringLiteral("csrutil: only \"status\" is available on this system\n"), 1);
}

// With -n the value stands alone, otherwise it follows the key and ": ". One key is known; a
// different one, or none, is answered as an unknown oid.
ToolOutput SysctlStandIn(const QStringList& args)
{
    const bool valueOnly = args.value(0) == QLatin1String("-n");
    const QString key = valueOnly ? args.value(1) : args.value(0);
    if (key == QLatin1String("machdep.cpu.brand_string")) {
        const QString brand = CpuBrand();
        return ToolOutput::Printed((valueOnly ? brand : key + QStringLiteral(": ") + brand) + QLatin1Char('\n'));
    }
    return ToolOutput::Printed(QStringLiteral("sysctl: unknown oid '%1'\n").arg(key), 1);
}

// "open -a <bundle> [--args ...]" starts the bundle's program.
ToolOutput OpenStandIn(const QStringList& args)
{
    if (args.value(0) != QLatin1String("-a") || args.size() < 2)
        return ToolOutput::Printed(QStringLiteral("open: only \"-a <application>\" is available on this system\n"), 1);
    QStringList programArgs;
    // Everything after --args goes to the program as it is: "-a X --args -v f" passes "-v" and
    // "f". Without the marker the program gets no arguments.
    const int argsAt = args.indexOf(QStringLiteral("--args"));
    if (argsAt >= 0)
        programArgs = args.mid(argsAt + 1);
    if (!LaunchBundle(args.at(1), programArgs))
        return ToolOutput::Printed(QStringLiteral("Unable to find application named '%1'\n").arg(args.at(1)), 1);
    return ToolOutput::Printed(QString());
}

void RegisterMacToolStandIns(QHash<QString, ToolRunner::StandIn>& standIns)
{
    standIns.insert(QStringLiteral("sw_vers"), SwVersStandIn);
    standIns.insert(QStringLiteral("csrutil"), CsrutilStandIn);
    standIns.insert(QStringLiteral("sysctl"), SysctlStandIn);
    standIns.insert(QStringLiteral("open"), OpenStandIn);
    standIns.insert(QStringLiteral("defaults"), DefaultsStandIn);
    RegisterDiskToolStandIns(standIns);
}
