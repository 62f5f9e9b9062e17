/*
 * Builds the widgets of the exit dialog and sets their texts, leaving positions, fonts and
 * pictures to the dialog. setupUi runs first, since the pointers are null until then; it ends in
 * retranslateUi, which can be called again after each language change. The widgets are children of
 * the dialog, which deletes them.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

// The form of the exit question: the widgets by object name; the dialog
// places them by language.
class Ui_CloseDlg
{
public:
    QFrame* frame = nullptr;
    QLabel* label = nullptr;     // caption strip
    QLabel* label_2 = nullptr;   // message
    QLabel* label_5 = nullptr;   // icon
    QPushButton* YesBtn = nullptr;
    QPushButton* NoBtn = nullptr;

    void setupUi(QDialog* dialog, const char* windowTitle)
    {
        // Kept because retranslateUi needs the source text again at each language change. Only the
        // pointer is stored, so the text must outlive the form, as a string literal does.
        m_windowTitle = windowTitle;
        dialog->setObjectName(QStringLiteral("CloseDlg"));
        dialog->resize(494, 176);
        frame = new QFrame(dialog);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Plain);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setWordWrap(true);
        label_5 = new QLabel(dialog);
        label_5->setObjectName(QStringLiteral("label_5"));
        YesBtn = new QPushButton(dialog);
        // The dialog reports this object name as its answer, so changing it changes what callers
        // receive.
        YesBtn->setObjectName(QStringLiteral("YesBtn"));
        NoBtn = new QPushButton(dialog);
        NoBtn->setObjectName(QStringLiteral("NoBtn"));
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("CloseDlg", m_windowTitle));
        label->setText(QCoreApplication::translate("CloseDlg", "Exit"));
        label_2->setText(QCoreApplication::translate("CloseDlg", "Are you sure you want to exit?"));
        YesBtn->setText(QCoreApplication::translate("CloseDlg", "Yes"));
        NoBtn->setText(QCoreApplication::translate("CloseDlg", "No"));
    }

private:
    const char* m_windowTitle = "Exit";
};
