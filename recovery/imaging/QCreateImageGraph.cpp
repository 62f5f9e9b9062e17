#include "recovery/imaging/QCreateImageGraph.h"

#include <cmath>

QCreateImageGraph::QCreateImageGraph(QWidget* parent) : QScanningGraph(parent)
{
    setObjectName(QStringLiteral("m_pGauge"));
}

int QCreateImageGraph::percent() const
{
    const double span = maximum() - minimum();
    if (span <= 0)
        return 0;
    // Rounded as the text shows it: the copy ends one step short of the
    // maximum, which reads as 100 %.
    return static_cast<int>(std::lround((value() - minimum()) * 100.0 / span));
}

void QCreateImageGraph::setPhaseCode(unsigned int code)
{
    if (code == m_nPhaseCode)
        return;
    m_nPhaseCode = code;
    update();
}

QColor QCreateImageGraph::themeColour(const QColor& fallback) const
{
    return phaseColour(m_nPhaseCode, fallback);
}
