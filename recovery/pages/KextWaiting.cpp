/*
 * Puts an extension dialog into a waiting state while the drive list is rebuilt, then restores and
 * closes it. The two kinds of dialog share their child names except for the button that closes
 * them, so the templates take that button separately and the overloads supply it.
 */
#include "recovery/pages/KextWaiting.h"

#include "recovery/permissions/KextDialogs.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>

namespace {

template <typename Dialog>
void Waiting(Dialog* dialog, QPushButton* closer, QMovie* movie)
{
    closer->setEnabled(false);
    dialog->FinishedButton->setEnabled(false);
    dialog->HintLabel->hide();
    dialog->MovieLabel->setMovie(movie);
    dialog->LoadingLabel->show();
    dialog->MovieLabel->show();
}

template <typename Dialog>
void Ended(Dialog* dialog, QPushButton* closer)
{
    closer->setEnabled(true);
    dialog->FinishedButton->setEnabled(true);
    dialog->HintLabel->show();
    // Clearing the label detaches it from the movie, which came from the caller and may be shown
    // elsewhere too.
    dialog->MovieLabel->clear();
    dialog->LoadingLabel->hide();
    dialog->MovieLabel->hide();
    dialog->close();
}

} // namespace

void ShowKextWaiting(AllowKEXTLoadDialog* dialog, QMovie* movie)
{
    Waiting(dialog, dialog->CloseButton, movie);
}

void ShowKextWaiting(AllowKEXTPendingDialog* dialog, QMovie* movie)
{
    Waiting(dialog, dialog->CancelButton, movie);
}

void EndKextWaiting(AllowKEXTLoadDialog* dialog)
{
    Ended(dialog, dialog->CloseButton);
}

void EndKextWaiting(AllowKEXTPendingDialog* dialog)
{
    Ended(dialog, dialog->CancelButton);
}

void KeepKextGuidance(QDialog* guidance, QPointer<AllowKEXTLoadDialog>& load, QPointer<AllowKEXTPendingDialog>& pending,
                      QObject* owner, const std::function<void()>& finished)
{
    QPushButton* button = nullptr;
    if (auto* loadDialog = qobject_cast<AllowKEXTLoadDialog*>(guidance)) {
        if (load)
            load->deleteLater();
        load = loadDialog;
        button = loadDialog->FinishedButton;
    } else if (auto* pendingDialog = qobject_cast<AllowKEXTPendingDialog*>(guidance)) {
        if (pending)
            pending->deleteLater();
        pending = pendingDialog;
        button = pendingDialog->FinishedButton;
    }
    // For a dialog of neither kind the button is still null: no slot has changed and `finished` is
    // not connected.
    if (button)
        QObject::connect(button, &QPushButton::clicked, owner, finished);
}
