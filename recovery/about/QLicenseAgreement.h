#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

// The end-user licence agreement. Both buttons are checkable and end the
// dialog as accepted; the caller reads which one is checked.
class QLicenseAgreement : public QDialog
{
    Q_OBJECT
public:
    explicit QLicenseAgreement(QWidget* parent = nullptr);

    QTextBrowser* textBrowser;
    QPushButton* AgreeButton;
    QPushButton* DisagreeButton;
};
