#pragma once

#include <QHash>
#include <QList>

// Several global indexes are declared as QHash but keep every pair they are
// given: a key may hold many values, the newest first. Qt 5.15 marks the
// QHash multi-value calls as deprecated in favour of QMultiHash, whose
// semantics these helpers keep, so the warning is silenced here only.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

template <typename K, typename V>
inline void MultiInsert(QHash<K, V>& hash, const K& key, const V& value)
{
    hash.insertMulti(key, value);
}

// Every value under the key, the value inserted last first.
template <typename K, typename V>
inline QList<V> MultiValues(const QHash<K, V>& hash, const K& key)
{
    return hash.values(key);
}

QT_WARNING_POP
