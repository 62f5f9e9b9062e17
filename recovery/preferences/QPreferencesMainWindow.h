#pragma once

#include "recovery/widgets/NoticeDialog.h"

// The preferences window, made once and shown by every page's "Settings...".
class QPreferencesMainWindow : public NoticeDialog
{
    Q_OBJECT
public:
    explicit QPreferencesMainWindow(QWidget* parent = nullptr);

    // Prepares the window before it is shown: the General page, whose height
    // is 460 in the photo edition and 530 in the data edition.
    void OnInitialize();

protected:
    QString NoticeText() const override;
};
