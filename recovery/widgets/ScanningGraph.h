#pragma once

#include <QColor>
#include <QPair>
#include <QVector>
#include <QWidget>

// The round gauge of a running scan: a track open at the bottom, a value ring
// in the colour of the scan phase and the percentage in the middle.
class QScanningGraph : public QWidget
{
    Q_OBJECT
public:
    enum BarStyle { StyleDonut = 0, StylePie = 1, StyleLine = 2 };

    explicit QScanningGraph(QWidget* parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    QString valueToText(double value) const;

    void setNullPosition(double position);
    void setBarStyle(BarStyle style);
    void setOutlinePenWidth(double width);
    void setDataPenWidth(double width);
    void setDataColors(const QVector<QPair<double, QColor>>& stops);
    void setFormat(const QString& format);
    void resetFormat();
    void setDecimals(int decimals);

    QSize minimumSizeHint() const override { return QSize(32, 32); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

public slots:
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setValue(double value);
    void setValue(int value);

protected:
    // The drawing constants of a gauge size.
    struct Shape
    {
        int trackWidth;
        int trackHeightCut;
        int trackStart;     // sixteenths of a degree
        int trackSpan;
        double innerFactor;
        QRect startCap;
        int startCapPen;
        QRect endCap;
        int textPoints[3][2];   // Spanish, Italian, other: tree stage, otherwise
    };
    QScanningGraph(const Shape& shape, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    virtual void drawBackground(QPainter& painter, const QRectF& rect);
    virtual void drawBase(QPainter& painter, const QRectF& rect);
    virtual void drawValue(QPainter& painter, const QRectF& rect, double value, double arcLength);
    virtual void calculateInnerRect(const QRectF& baseRect, double outerRadius, QRectF& innerRect, double& innerRadius);
    virtual void drawInnerBackground(QPainter& painter, const QRectF& rect);
    virtual void drawText(QPainter& painter, const QRectF& rect, double innerRadius, double value);
    virtual void valueFormatChanged();
    // The colour of the value outline and the marks: the current scan
    // phase's, or `fallback` outside the six phases.
    virtual QColor themeColour(const QColor& fallback) const;
    // The colour of a phase code 1..6; `fallback` for any other.
    static QColor phaseColour(unsigned int phase, const QColor& fallback);

private:
    void rebuildDataBrushIfNeeded();

    Shape m_shape;
    double m_min = 0;
    double m_max = 100;
    double m_value = 25;
    double m_nullPosition = 90;
    BarStyle m_barStyle = StyleDonut;
    double m_outlinePenWidth = 1;
    double m_dataPenWidth = 1;
    QVector<QPair<double, QColor>> m_gradientData;
    bool m_rebuildBrush = false;
    QString m_format = QStringLiteral("%p%");
    int m_decimals = 1;
    int m_updateFlags = 2;
};

// The small gauge of the results window.
class QScanningSmallGraph : public QScanningGraph
{
    Q_OBJECT
public:
    explicit QScanningSmallGraph(QWidget* parent = nullptr);
};
