#pragma once

class QString;
class QUrl;

// Every help page, web link and mail address of the program is opened here,
// by the desktop's handler for its scheme (xdg-open on Linux). Nothing goes
// through a shell, and no browser name is ever part of a command.
bool OpenLink(const QUrl& url);
// A link text as the property list holds it, parsed tolerantly; an empty text
// opens nothing.
bool OpenLinkText(const QString& link);
