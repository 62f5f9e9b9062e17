#pragma once

#include "recovery/widgets/NoticeDialog.h"

// The about box: the edition's product name and version.
class AboutDlg : public NoticeDialog
{
    Q_OBJECT
public:
    static constexpr const char* kVersion = "16.3.0.0";

    explicit AboutDlg(QWidget* parent = nullptr);

protected:
    QString NoticeText() const override;
};
