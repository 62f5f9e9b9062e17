#pragma once

#include <QColor>
#include <QWidget>

// The round gauge of the image-creation window: a 270-degree arc open at the
// bottom, the value sector in the gauge's own theme colour, a dark inner disc
// and the percentage in its centre.
class QCreateImageGraph : public QWidget
{
    Q_OBJECT
public:
    explicit QCreateImageGraph(QWidget* parent = nullptr);

    double minimum() const { return m_fMinimum; }
    double maximum() const { return m_fMaximum; }
    double value() const { return m_fValue; }
    // The percentage the centre shows, without decimals.
    int percent() const;

    // The theme colour by phase code (1..6); the gauge keeps it to itself.
    void setPhaseCode(int code);

public slots:
    void setRange(double minimum, double maximum);
    // Range 0..maximum and value 0.
    void setMaximum(double maximum);
    // Pulled into the range.
    void setValue(double value);
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fMinimum = 0;
    double m_fMaximum = 100;
    double m_fValue = 0;
    QColor m_theme{41, 203, 65};
};
