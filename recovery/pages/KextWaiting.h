#pragma once

class AllowKEXTLoadDialog;
class AllowKEXTPendingDialog;
class QMovie;

// The extension dialogs while the drive list is rebuilt after the extension
// was allowed: their buttons disabled and the waiting animation shown, then
// everything back and the dialog closed.
void ShowKextWaiting(AllowKEXTLoadDialog* dialog, QMovie* movie);
void ShowKextWaiting(AllowKEXTPendingDialog* dialog, QMovie* movie);
void EndKextWaiting(AllowKEXTLoadDialog* dialog);
void EndKextWaiting(AllowKEXTPendingDialog* dialog);
