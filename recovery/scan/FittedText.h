#pragma once

class QLabel;
class QString;

// Shows `text` in `label`: whole when it fits the label's width, otherwise cut
// at the right with an ellipsis and whole in the tool tip. A text that fits
// leaves the tool tip as it was.
void ShowFitted(QLabel* label, const QString& text);
