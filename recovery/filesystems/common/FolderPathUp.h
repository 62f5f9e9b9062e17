#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The names of folder `id` and its parents up to the root, the root's child
// first, walked up its parents. `step(at, &name, &parent)` gives the name and
// parent of folder `at`, false where its record is gone. A folder whose
// record is gone, or a loop of parents, is named "?" from where its path is
// known.
template <class Id, class Step>
QStringList FolderNamesUp(Id id, Id root, Step step)
{
    QStringList names;
    QSet<Id> seen;
    for (Id at = id; at != root;) {
        QString name;
        Id parent{};
        if (seen.contains(at) || !step(at, &name, &parent)) {
            names.prepend(QStringLiteral("?"));
            break;
        }
        seen.insert(at);
        names.prepend(name);
        at = parent;
    }
    return names;
}

// The same as a path from the root, "/a/b/c".
template <class Id, class Step>
QString FolderPathUp(Id id, Id root, Step step)
{
    return QLatin1Char('/') + FolderNamesUp(id, root, step).join(QLatin1Char('/'));
}
