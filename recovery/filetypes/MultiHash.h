#pragma once

#include <QHash>
#include <QList>

// Several global indexes keep every pair they are given: a key may hold many
// values, the newest first. Some are QHash, some MultiIndex; Qt 5.15 marks
// the QHash multi-value calls as deprecated in favour of QMultiHash, whose
// semantics these helpers keep, so the warning is silenced here only.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

template <typename Index, typename K, typename V>
inline void MultiInsert(Index& index, const K& key, const V& value)
{
    index.insertMulti(key, value);
}

// Every value under the key, the value inserted last first.
template <typename Index, typename K>
inline auto MultiValues(const Index& index, const K& key)
{
    return index.values(key);
}

QT_WARNING_POP
