#pragma once

#include <QString>

// Overwrites a text's characters before it is dropped, so that a password
// leaves no readable copy in freed memory. A text shared with other holders
// is detached first and only this holder's copy goes; each holder wipes its
// own, and the last one wipes the shared characters in place.
inline void WipeText(QString& text)
{
    if (!text.isEmpty())
        text.fill(QChar(0));
    text.clear();
}

// Wipes the text it guards on every way out of a scope.
class TextWiper
{
public:
    explicit TextWiper(QString& text) : m_text(text) {}
    ~TextWiper() { WipeText(m_text); }
    TextWiper(const TextWiper&) = delete;
    TextWiper& operator=(const TextWiper&) = delete;

private:
    QString& m_text;
};
