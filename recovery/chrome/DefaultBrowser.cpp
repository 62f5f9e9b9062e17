/*
 * Works out which web browser the console user has set and stores its name for display.
 * GetDefaultBrowser finds the user and the home folder prefix, has the `defaults` tool print that
 * user's LaunchServices preferences, and passes the text to DefaultBrowserFromDump, which does the
 * parsing and touches no shared state.
 */
#include "recovery/chrome/DefaultBrowser.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/core/GlobalApp.h"

#include <QRegularExpression>
#include <QStringList>

QString DefaultBrowserFromDump(const QString& dump)
{
    QString previous;
    QString selected;
    const QStringList lines = dump.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("LSHandlerURLScheme = http"))) {
            // The role may stand on the scheme's own line or on the line before it, hence
            // `previous`. The search ends at the first scheme line, and "https" matches as well.
            selected = line.contains(QLatin1String("LSHandlerRoleAll")) ? line : previous;
            break;
        }
        previous = line;
    }
    if (!selected.contains(QLatin1String("LSHandlerRoleAll")))
        return QString();
    selected.replace(QLatin1Char('"'), QLatin1Char('*'));
    const int open = selected.indexOf(QLatin1Char('*'));
    if (open < 0)
        return QString();
    const int close = selected.indexOf(QLatin1Char('*'), open + 1);
    // A missing closing quote gives -1, which takes the rest of the line. `"com.google.chrome"`
    // yields com.google.chrome, last part "chrome", so "Google Chrome"; "org.mozilla.firefox"
    // stays "firefox".
    const QString identifier = selected.mid(open + 1, close < 0 ? -1 : close - open - 1);
    const QStringList parts = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    QString name = parts.last();
    name.remove(QRegularExpression(QStringLiteral("[0-9.]")));
    if (name.contains(QLatin1String("explorer")))
        return QStringLiteral("Internet Explorer");
    if (name.contains(QLatin1String("chrome")))
        return QStringLiteral("Google Chrome");
    return name;
}

void GetDefaultBrowser()
{
    // Under sudo USER names root, so the account that called sudo is asked for first.
    QString user = qEnvironmentVariable("SUDO_USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    pApp.m_strConsoleUser = user;
    // The home of root is /private/var/root, outside /Users.
    pApp.m_strUserHomePrefix = user == QLatin1String("root") ? QStringLiteral("/private/var/") : QStringLiteral("/Users/");
    const ToolOutput dump = ToolRunner::Run(
        QStringLiteral("defaults"),
        {QStringLiteral("read"),
         pApp.m_strUserHomePrefix + user + QStringLiteral("/Library/Preferences/com.apple.LaunchServices")});
    pApp.m_strDefaultBrowser = DefaultBrowserFromDump(QString::fromUtf8(dump.text));
}
