/*
 * Both functions end in the desktop handler, and empty input returns false before reaching it.
 */
#include "recovery/widgets/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenLink(const QUrl& url)
{
    if (url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool OpenLinkText(const QString& link)
{
    if (link.isEmpty())
        return false;
    return OpenLink(QUrl(link, QUrl::TolerantMode));
}
