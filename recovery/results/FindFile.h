#pragma once

#include <QObject>
#include <QString>
#include <QVector>

// The name search over the found entries of the list the results window
// shows. It reports back to the find box: a match was revealed
// (ShowFindNext), nothing (more) was found (InfoSignal then ClearSearchBox).
class FindFile : public QObject
{
    Q_OBJECT
public:
    explicit FindFile(QObject* parent = nullptr) : QObject(parent) {}

    // A new search from the first entry, and the next match of the same text.
    void FindName(const QString& text);
    void FindNext(const QString& text);
    // The walk shared by both, from the remembered position.
    void FindInFile(const QString& text);
    // Shows one found entry (a tagNTDIR) in the left tree and the active view
    // and selects it there; false when its folder has no row in the left tree.
    bool FindExistingItems(void* entry);

    // The text of the search under way.
    QString SearchText() const { return m_strText; }

signals:
    void InfoSignal(QString text);
    void ClearSearchBox();
    void ShowFindNext();

private:
    // One filing of a found entry in the index, copied when a search starts:
    // a running scan adds entries meanwhile, and the walk neither skips nor
    // repeats one for that.
    struct Candidate
    {
        unsigned long key;
        unsigned long long id;
        unsigned long long parentId;
        unsigned long long fileListParentId;
        unsigned char fileSystem;
        unsigned char listFlags;
        QString name;
        QString sortName;
    };
    void TakeSnapshot();
    void PutInListOrder();

    QVector<Candidate> m_candidates;
    QString m_strText;
    bool m_bFound = false;
    bool m_bFirstSearch = false;
};
