/*
 * Collects Qt's messages by standing in as the message handler while an object lives, and hands
 * each one on. Qt takes a plain function as handler, so the texts and the earlier handler are
 * static; one object may live at a time, as a second would take Keep() for its predecessor.
 */
#include "tests/support/PrintedMessages.h"

QStringList PrintedMessages::texts;
QtMessageHandler PrintedMessages::s_previous = nullptr;

PrintedMessages::PrintedMessages()
{
    // Emptied at the start and not at the end, so the texts can still be read after the object is
    // gone.
    texts.clear();
    s_previous = qInstallMessageHandler(&PrintedMessages::Keep);
}

PrintedMessages::~PrintedMessages()
{
    // A null handler here puts Qt's default one back.
    qInstallMessageHandler(s_previous);
}

QStringList PrintedMessages::XcbErrors()
{
    return texts.filter(QStringLiteral("XCB error"));
}

void PrintedMessages::Keep(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    texts << text;
    if (s_previous)
        s_previous(type, context, text);
}
