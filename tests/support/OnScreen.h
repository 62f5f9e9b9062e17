#pragma once

#include <QObject>
#include <QSet>

class QWidget;
class QWindow;

// Whether a person could see the widget's window now: shown, and put on the
// screen by the window system since it was last shown. Under X a window shown
// again before the server's word of its last hiding has come in still reads
// as exposed; a dialog answered then is unmapped before its new map is
// handled, and Qt's activation at that late map draws an X error.
bool OnScreen(const QWidget* widget);

// Keeps which windows were shown and not yet exposed since; the test main
// puts it on the application before any window shows.
class ExposureWatch : public QObject
{
public:
    ExposureWatch();
    ~ExposureWatch() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    static bool ExposedSinceShown(const QWindow* window);

private:
    static QSet<const QObject*> s_waiting;
};
