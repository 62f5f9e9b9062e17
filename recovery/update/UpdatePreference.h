#pragma once

#include "recovery/widgets/NoticeDialog.h"

// The update-settings dialog, made once and shown by every page's "Update...".
class UpdatePreference : public NoticeDialog
{
    Q_OBJECT
public:
    explicit UpdatePreference(QWidget* parent = nullptr);

protected:
    QString NoticeText() const override;
};
