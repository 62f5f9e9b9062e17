#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbortSaving;
class QSavingProgress;

// With SAVING_SHOTS set (a folder), each dialog is photographed from the
// root window before it is answered; run under xvfb-run for that.
void Shoot(const QString& name);

// Answers the modal dialogs of one Recover command as a person would, and
// notes what they showed. A person who stops the save says so through
// `onProgress` (called while the progress dialog is up; true once Stop was
// pressed), then answers Yes to the Stop question and `abortAnswer` to the
// question about the file under way.
struct Person
{
    QString destination;
    bool renameAll = false;
    // Chooses the destination in the program's own folder dialog. Every
    // person answers only a dialog the window system has put on the screen,
    // as a person does (under X, one answered before its map draws Qt's
    // errors).
    bool ownFolderDialog = false;
    std::function<bool(QSavingProgress*)> onProgress;
    std::function<void(QAbortSaving*)> abortAnswer;
    QStringList messages;
    QString chosen;   // the destination the dialog showed when Save was clicked
    int clashes = 0;
    bool stopped = false;
    bool stopAnswered = false;
    bool finished = false;
    // A look still pending when the person goes (a test that ended before
    // the last message) goes with it.
    QObject looks;

    // The folder chooser it set, which reads its destination, goes with it.
    ~Person();
    void Watch();
    void Look();
};
