/*
 * Holds the default, real behaviour of each replaceable question to the user: a modal dialog or
 * one of Qt's choosers. Each is a plain variable, so assigning another function redirects every
 * later call made through it.
 */
#include "videorepair/workflow/WorkflowSeams.h"

#include <QDialog>
#include <QFileDialog>

namespace WorkflowSeams {
std::function<int(QDialog*)> runModal = [](QDialog* dialog) { return dialog->exec(); };
std::function<QStringList(QWidget*, const QString&, const QString&)> askFiles =
    [](QWidget* parent, const QString& caption, const QString& filter) {
        // No starting folder is passed here, unlike in askFile and askFolder, whose callers choose
        // one.
        return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
    };
std::function<QString(QWidget*, const QString&, const QString&, const QString&)> askFile =
    [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
std::function<QString(QWidget*, const QString&, const QString&)> askFolder =
    [](QWidget* parent, const QString& caption, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
    };
} // namespace WorkflowSeams
