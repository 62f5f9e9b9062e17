#pragma once

#include <QObject>
#include <QString>

// The name search over the found entries. It reports back to the find box:
// a match was revealed (ShowFindNext), nothing (more) was found (InfoSignal
// then ClearSearchBox).
class FindFile : public QObject
{
    Q_OBJECT
public:
    explicit FindFile(QObject* parent = nullptr) : QObject(parent) {}

    // A new search from the first entry, and the next match of the same text.
    void FindName(const QString& text);
    void FindNext(const QString& text);

    // The text of the search under way.
    QString SearchText() const { return m_strText; }

signals:
    void InfoSignal(QString text);
    void ClearSearchBox();
    void ShowFindNext();

private:
    QString m_strText;
};
