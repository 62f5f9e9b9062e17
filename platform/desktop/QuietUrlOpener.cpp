#include "platform/desktop/QuietUrlOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

void QuietUrlOpener::Route()
{
    // Without the opener Qt's own search stays, which reports the failure to
    // the caller of openUrl; with it, starting it detached succeeds as Qt's
    // own start would.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return;
    auto* opener = new QuietUrlOpener(QCoreApplication::instance());
    for (const char* scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), opener, "Open");
}

void QuietUrlOpener::Open(const QUrl& url)
{
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({QString::fromUtf8(url.toEncoded())});
    // Detached, so a browser it starts outlives this program; what it prints
    // is for no one the person sees.
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
    opener.startDetached();
}
