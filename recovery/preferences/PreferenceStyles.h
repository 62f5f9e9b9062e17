#pragma once

#include <QString>

class QWidget;

// Looks the preferences pages share.
QString CheckIndicatorStyle(const char* widgetClass);
// Base and Window of a page body in every colour group: rgb(96, 96, 109).
void FillPageBackground(QWidget* page);
// A justified white paragraph in "Helvetica Neue" at `points`.
QString WhiteParagraph(const QString& text, int points);
// A separator line picture.
void MakeSeparator(QWidget* label);
// True while a scan or a save reads the signature lists or the saving filter;
// the preferences then refuse to replace them and say so.
bool ScanListsInUse();
void ShowListsInUseMessage();
