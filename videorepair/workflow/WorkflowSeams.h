#pragma once
// The places where the workflow waits for a person: modal dialogs and the
// system's file and folder choosers. Tests replace them with scripted answers.
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace WorkflowSeams {
// Runs a dialog modally and returns its result.
extern std::function<int(QDialog*)> runModal;
// Several existing files; empty when cancelled.
extern std::function<QStringList(QWidget* parent, const QString& caption, const QString& filter)> askFiles;
// One existing file; empty when cancelled.
extern std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>
    askFile;
// One folder; empty when cancelled.
extern std::function<QString(QWidget* parent, const QString& caption, const QString& folder)> askFolder;
} // namespace WorkflowSeams
