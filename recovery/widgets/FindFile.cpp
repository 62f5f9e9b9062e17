#include "recovery/widgets/FindFile.h"

// The walk over the found entries comes with the results window's views; until
// then a search only keeps its text.
void FindFile::FindName(const QString& text)
{
    m_strText = text;
}

void FindFile::FindNext(const QString& text)
{
    m_strText = text;
}
