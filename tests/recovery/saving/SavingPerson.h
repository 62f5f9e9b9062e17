#pragma once

#include <QString>
#include <QStringList>

// With SAVING_SHOTS set (a folder), each dialog is photographed from the
// root window before it is answered; run under xvfb-run for that.
void Shoot(const QString& name);

// Answers the modal dialogs of one Recover command as a person would, and
// notes what they showed.
struct Person
{
    QString destination;
    bool renameAll = false;
    QStringList messages;
    int clashes = 0;
    bool finished = false;

    void Watch();
    void Look();
};
