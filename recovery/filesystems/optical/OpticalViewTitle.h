#pragma once

#include <QString>

// The title of one view of a disc in the results tree, which is also the
// folder its files are saved into. The ISO 9660, Rock Ridge, Joliet, UDF and
// HFS views of one disc mostly carry one label: the label is kept and the
// view's kind added, so that each view is told apart and saved apart. A
// view without a label keeps its own title, which names its kind already.
inline QString OpticalViewTitle(const QString& label, const QString& kind, const QString& untitled)
{
    return label.isEmpty() ? untitled : label + QStringLiteral(" (") + kind + QLatin1Char(')');
}
