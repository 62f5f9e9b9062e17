#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class MainWindowFrame;
class QPushButton;
class QTreeWidget;

// The look shared by the imaging windows' content.
QFont ImagingFont(int points);
QPushButton* ImagingButton(const QString& objectName, QSize size, int points);
// The wide action button (Scan, Create Image).
QPushButton* ImagingActionButton(const QString& objectName);
QTreeWidget* ImagingTree(const QString& objectName, const QStringList& headers);

enum class ImageScanKind { Quick, Deep, WholeImage };

// Hands the current drive record to a new results window in place of `from`,
// which the results window's Back brings back through its OnThisPage(). False
// when no scan started (the window stays).
bool StartImageScan(MainWindowFrame* from, ImageScanKind kind);
