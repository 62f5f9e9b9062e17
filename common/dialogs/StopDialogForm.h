/*
 * Builds the widgets of the stop dialog as its children and names them, without placing them.
 * setupUi must run first, as the pointers are null until then. The window title is the one text
 * set here; labels and buttons are left empty for the dialog to fill.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

// The form of the stop question: the widgets by object name; the dialog
// places them by language.
class Ui_StopDialog
{
public:
    QFrame* frame = nullptr;
    QLabel* label_3 = nullptr;   // title strip
    QLabel* label_5 = nullptr;   // icon
    QLabel* label_2 = nullptr;   // question
    QLabel* label_6 = nullptr;   // warning
    QLabel* label = nullptr;
    QPushButton* OkBtn_2 = nullptr; // Yes
    QPushButton* OkBtn = nullptr;   // No

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("StopDialog"));
        dialog->resize(498, 174);
        frame = new QFrame(dialog);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Plain);
        label_3 = Label(dialog, "label_3");
        label_5 = Label(dialog, "label_5");
        label_2 = Label(dialog, "label_2");
        label_2->setWordWrap(true);
        label_6 = Label(dialog, "label_6");
        label_6->setWordWrap(true);
        label = Label(dialog, "label");
        OkBtn_2 = new QPushButton(dialog);
        OkBtn_2->setObjectName(QStringLiteral("OkBtn_2"));
        OkBtn = new QPushButton(dialog);
        OkBtn->setObjectName(QStringLiteral("OkBtn"));
        // Comes last because retranslateUi goes through all the labels and both buttons, which
        // must exist by then.
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("StopDialog", "Stop Repair"));
        // Each call wipes whatever text the dialog has put in, so the dialog has to set its texts
        // again afterwards.
        for (QLabel* text : {label_3, label_5, label_2, label_6, label})
            text->clear();
        OkBtn_2->setText(QString());
        OkBtn->setText(QString());
    }

private:
    // Being static, it can't reach the member called label; the local variable of that name is a
    // different one.
    static QLabel* Label(QDialog* dialog, const char* name)
    {
        auto* label = new QLabel(dialog);
        label->setObjectName(QLatin1String(name));
        return label;
    }
};
