#pragma once

#include <QPointer>

#include <functional>

class AllowKEXTLoadDialog;
class AllowKEXTPendingDialog;
class QDialog;
class QMovie;

// Keeps the extension dialog a permission gate left open in the page's slot
// for its kind (an earlier one of that kind goes) and calls `finished`, in
// `owner`'s lifetime, when its Finished button is clicked.
void KeepKextGuidance(QDialog* guidance, QPointer<AllowKEXTLoadDialog>& load, QPointer<AllowKEXTPendingDialog>& pending,
                      QObject* owner, const std::function<void()>& finished);

// The extension dialogs while the drive list is rebuilt after the extension
// was allowed: their buttons disabled and the waiting animation shown, then
// everything back and the dialog closed.
void ShowKextWaiting(AllowKEXTLoadDialog* dialog, QMovie* movie);
void ShowKextWaiting(AllowKEXTPendingDialog* dialog, QMovie* movie);
void EndKextWaiting(AllowKEXTLoadDialog* dialog);
void EndKextWaiting(AllowKEXTPendingDialog* dialog);
