#pragma once

#include "recovery/widgets/ScanningGraph.h"

// The round gauge of the image-creation window: the scan window's gauge (a
// 270-degree track open at the bottom, the gradient-filled value sector from
// the null position, the start and end marks, the inner disc and the
// two-line text by language) in a theme colour of its own.
class QCreateImageGraph : public QScanningGraph
{
    Q_OBJECT
public:
    explicit QCreateImageGraph(QWidget* parent = nullptr);

    // The percentage the centre shows with no decimals.
    int percent() const;
    // The theme colour by phase code (1..6). The gauge keeps it to itself: the
    // program-wide phase code belongs to the scan that runs.
    void setPhaseCode(unsigned int code);

protected:
    QColor themeColour(const QColor& fallback) const override;

private:
    unsigned int m_nPhaseCode = 2;
};
