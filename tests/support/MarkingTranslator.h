#pragma once

#include <QTranslator>

// Marks every text it translates with a leading "~", so a retranslation
// shows in the widgets.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QStringLiteral("~") + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};
