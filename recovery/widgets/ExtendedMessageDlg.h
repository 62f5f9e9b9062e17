#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QPushButton;
class QTextEdit;

// What the three message dialogs share: a picture chosen by kind (1 question,
// 2 information, 3 warning, any other value none), a read-only text box that
// the caller fills and a frame for the buttons.
class MessageDlgBase : public FramelessDialog
{
    Q_OBJECT
public:
    QTextEdit* textEdit;
    QFrame* frame;
    QLabel* PixmapLabel;

protected:
    MessageDlgBase(const char* formName, unsigned int kind, QWidget* parent);
    void FitTexts() override;
};

// The small notice with one OK button, which closes it (exec() returns 0).
class ExtendedSmallMessageDlg : public MessageDlgBase
{
    Q_OBJECT
public:
    explicit ExtendedSmallMessageDlg(unsigned int kind, QWidget* parent = nullptr);
    QPushButton* OkButton;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};

// The larger notice for a heading and a text; OK accepts it.
class ExtendedMediumMessageDlg : public MessageDlgBase
{
    Q_OBJECT
public:
    explicit ExtendedMediumMessageDlg(unsigned int kind, QWidget* parent = nullptr);
    QPushButton* OkButton;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void CreateCentralExtras() override;
};

// The question box: the caller shows the buttons it needs of Proceed, Yes, No
// and Cancel; every one is checkable and accepts, so after exec() the checked
// one is the answer.
class ExtendedMessageDlg : public MessageDlgBase
{
    Q_OBJECT
public:
    explicit ExtendedMessageDlg(unsigned int kind, QWidget* parent = nullptr);
    QPushButton* ProceedButton;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QPushButton* CancelButton;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void CreateCentralExtras() override;
    void PlaceExtras() override;
    void FitTexts() override;
};

// The look of the message dialogs' text box: white on the body colour,
// read-only, no interaction.
void DressMessageTextBox(QTextEdit* textEdit);
// Writing a message into a dialog's text box, as every caller does: `emptyLines`
// empty paragraphs, then the text in "Helvetica Neue" at `points`.
void WriteNotice(QTextEdit* textEdit, const QString& text, int emptyLines = 2, int points = 12);
// An empty paragraph, the heading in bold 13 points, an empty paragraph, the text.
void WriteHeadedMessage(QTextEdit* textEdit, const QString& heading, const QString& text);
// The small notice of GlobalApp::ShowMessage: `layout` is the number of text
// lines the caller expects; a short text gets more space above it.
void ShowSmallMessage(unsigned int kind, const QString& text, int layout);
// Shows the question box's buttons of `shown`, hides the others.
void ShowOnlyButtons(ExtendedMessageDlg& dialog, std::initializer_list<QPushButton*> shown);
