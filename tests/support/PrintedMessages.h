#pragma once

#include <QStringList>
#include <QtGlobal>

// Everything Qt prints while it lives (from its start on), passed on to the
// handler before it.
// Under the xcb platform Qt's X connection prints here the requests the X
// server refused ("XCB error").
class PrintedMessages
{
public:
    PrintedMessages();
    ~PrintedMessages();
    PrintedMessages(const PrintedMessages&) = delete;
    PrintedMessages& operator=(const PrintedMessages&) = delete;

    static QStringList texts;

    // The texts that name a refused X request.
    static QStringList XcbErrors();

private:
    static void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text);
    static QtMessageHandler s_previous;
};
