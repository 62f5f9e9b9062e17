#pragma once

class QFont;
class QFontMetrics;
class QLabel;
class QString;
class QStringList;
class QTreeView;
class QTreeWidget;
class QWidget;

// The windows were laid out for a narrower face at a finer font resolution
// than a Linux desktop gives, so fixed widths cut texts that have room beside
// them. These widen a widget or a column to what its text needs at the font it
// is shown in; they never narrow anything.

// The width a label, button or check box needs for its whole one-line text.
int TextFitWidth(QWidget* widget);

// Widens `widget` to TextFitWidth: a fixed width grows, a laid-out widget
// gets it as its minimum, a placed one is resized.
void FitWidthToText(QWidget* widget);

// Grows a word-wrapped label to the height its text needs at its width.
void FitHeightToText(QLabel* label);

// A word-wrapped label breaks its lines between words only, so a word wider
// than the label (a long file name) runs out of sight. This gives each such
// word of `text` places to break, invisible zero-width spaces after its
// '_', '-' and '.' and, where a piece is still wider than `width`, before the
// character that would overflow it, so that the label shows the whole text
// on as many lines as it takes. Words that fit are left as they are.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int width);

// Widens `column` of `tree` to the widest of `texts` drawn in `font`, and to
// what the column's header text needs.
void FitColumnToTexts(QTreeView* tree, int column, const QStringList& texts, const QFont& font);

// How far a column may grow: to its whole text, or only into the room the
// tree's other shown columns leave in its width (a path is cut in the middle
// rather than pushing the dates out of sight).
enum class ColumnRoom { Unbounded, TreeWidth };

// Widens `column` of `tree` to the texts its top-level rows hold there (in
// their own fonts) and to its header text; within TreeWidth the column is
// set to that room, narrowing it where the other columns have grown.
void FitColumnToRows(QTreeWidget* tree, int column, ColumnRoom room = ColumnRoom::Unbounded);
