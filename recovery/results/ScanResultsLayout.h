/*
 * These inline helpers build or restyle Qt widgets and keep no state of their own. WhiteLabel
 * relies on HelveticaNeue and SetTextColour, and BorderImage applies the sheet that
 * BorderImageStyle composes. A widget or grid made without a parent must be placed in a widget or
 * layout, which then owns it.
 */
#pragma once

// What the files that build the results window share: its fonts and text
// colours, labels, grids and border-image buttons.

#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace ScanResultsLayout {

inline QFont HelveticaNeue(int points)
{
    return QFont(QStringLiteral("Helvetica Neue"), points);
}

// Only one role changes in a copy of the widget's palette, so calls for different roles add up.
// The default `disabled` is an invalid colour, which gives the disabled group `colour` too.
inline void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour,
                   const QColor& disabled = QColor())
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, group == QPalette::Disabled && disabled.isValid() ? disabled : colour);
    widget->setPalette(palette);
}

inline QLabel* WhiteLabel(const QString& text, int points, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setFont(HelveticaNeue(points));
    SetTextColour(label, QPalette::WindowText, Qt::white);
    return label;
}

// An empty column of a grid row: a gap of `width`, or a stretch.
inline void Gap(QGridLayout* grid, int column, int width)
{
    grid->setColumnMinimumWidth(column, width);
}

inline QString BorderImageStyle(const QString& normal, const QString& disabled = QString())
{
    // One arg() call fills all three %1 markers with the same path.
    QString style = QStringLiteral("QPushButton{border-image: url(%1);}QPushButton:hover{border-image: url(%1);}"
                                   "QPushButton:pressed{border-image: url(%1);}")
                        .arg(normal);
    // Without a picture for the disabled state, the button keeps its normal one.
    style += QStringLiteral("QPushButton:disabled{border-image: url(%1);}").arg(disabled.isEmpty() ? normal : disabled);
    return style;
}

inline void BorderImage(QPushButton* button, const QString& normal, const QString& disabled = QString())
{
    button->setStyleSheet(BorderImageStyle(normal, disabled));
}

inline QGridLayout* BareGrid(QWidget* owner = nullptr)
{
    auto* grid = owner ? new QGridLayout(owner) : new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}

inline QLabel* SeparatorLine(QWidget* parent)
{
    auto* line = new QLabel(parent);
    // One pixel of the Window colour, painted by the auto-filled background, is the whole line.
    line->setFixedHeight(1);
    line->setScaledContents(true);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(122, 122, 134));
    line->setPalette(palette);
    return line;
}

}  // namespace ScanResultsLayout
