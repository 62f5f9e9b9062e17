#pragma once

#include <QObject>

class QUrl;

// The desktop's opener (xdg-open) prints its complaints (no browser, no
// handler for a scheme) on the program's stderr when Qt starts it. Routed
// here, it runs from an argument list, detached, with its output kept away
// from the program's own.
class QuietUrlOpener : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Web pages, mail addresses and local files (help pages, saved files)
    // go through an opener owned by the application from now on; a handler
    // registered later for a scheme (a test's) replaces it for that scheme.
    // Where there is no xdg-open, Qt's own search stays.
    static void Route();

public slots:
    void Open(const QUrl& url);
};
