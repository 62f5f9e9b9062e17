#pragma once

class QWidget;

// Places a dialog in the middle of the desktop, `rise` pixels above it
// (integer halves, truncated toward zero).
void MoveWindowCentre(QWidget* dialog, int rise);
