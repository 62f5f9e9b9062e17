#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

// Modal message dialog with an icon chosen by kind (1 question, 2 information,
// 3 warning, anything else none), a read-only text area that the caller fills
// and an OK button.
class ExtendedMessageDlg : public QDialog
{
    Q_OBJECT
public:
    QTextEdit* textEdit;
    QPushButton* OkButton;

protected:
    ExtendedMessageDlg(unsigned int kind, QSize size, QWidget* parent);

private:
    QLabel* m_iconLabel;
};

// The small form of the message dialog; OK closes it.
class ExtendedSmallMessageDlg : public ExtendedMessageDlg
{
    Q_OBJECT
public:
    explicit ExtendedSmallMessageDlg(unsigned int kind, QWidget* parent = nullptr);
};

// The larger form; OK accepts it.
class ExtendedMediumMessageDlg : public ExtendedMessageDlg
{
    Q_OBJECT
public:
    explicit ExtendedMediumMessageDlg(unsigned int kind, QWidget* parent = nullptr);
};
