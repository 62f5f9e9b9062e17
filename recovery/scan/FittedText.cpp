/*
 * Measures the text with the label's font and width at the time of the call; a later resize needs
 * another call.
 */
#include "recovery/scan/FittedText.h"

#include <QFontMetrics>
#include <QLabel>

void ShowFitted(QLabel* label, const QString& text)
{
    const QFontMetrics metrics(label->font());
    if (metrics.horizontalAdvance(text) > label->width()) {
        label->setToolTip(text);
        label->setText(metrics.elidedText(text, Qt::ElideRight, label->width()));
    } else {
        label->setText(text);
    }
}
