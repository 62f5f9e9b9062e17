#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QPushButton;

// A fixed-size frameless dialog that shows one text and a Close button: the
// form of the dialogs whose own content is not there yet, and of the about box.
class NoticeDialog : public FramelessDialog
{
    Q_OBJECT
public:
    QLabel* m_pTextLabel;
    QPushButton* CloseButton;

protected:
    // `size` is the dialog's fixed size in every language.
    NoticeDialog(const char* formName, const char* caption, QSize size, QWidget* parent);

    // The translated text of the body.
    virtual QString NoticeText() const = 0;
    // The frame's steps, once the subclass can give its text.
    void FinishNoticeDialog();

    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

    // The fixed size; SetFixedSizeWidget() applies a new one.
    QSize m_size;
};
