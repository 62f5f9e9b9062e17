#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// What the two volume password dialogs share: a drive picture, a prompt, a
// masked field and two checkable buttons that both accept. When the dialog
// closes the field is emptied; the caller takes the typed text once with
// TakePassword(), and the dialog keeps no copy after that.
class PasswordDlgBase : public FramelessDialog
{
    Q_OBJECT
public:
    ~PasswordDlgBase() override;

    QLabel* PixmapLabel;
    QLineEdit* PasswordLineEdit;
    QPushButton* CancelButton;
    QLabel* label_2;
    QLabel* label;

    // The text typed before the dialog closed, exactly as typed; a second call
    // gives an empty text.
    QString TakePassword();

    void done(int result) override;

protected:
    PasswordDlgBase(const char* formName, QWidget* parent);
    void Build(QPushButton* affirmative);
    QList<QWidget*> PlacedWidgets() const override;
    void FitTexts() override;

    QPushButton* m_pAffirmative = nullptr;

private:
    void Forget();
    QString m_strPassword;
};

// Unlocks an encrypted Core Storage logical volume.
class EFSPasswordDlg : public PasswordDlgBase
{
    Q_OBJECT
public:
    explicit EFSPasswordDlg(QWidget* parent = nullptr);
    QPushButton* UnlockButton;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    void retranslateUi() override;
};

// Asks for the password of an encrypted APFS volume before its scan; the
// hint the volume keeps for its password, when it has one, is shown under
// the field.
class APFSPasswordDlg : public PasswordDlgBase
{
    Q_OBJECT
public:
    explicit APFSPasswordDlg(QWidget* parent = nullptr);
    QPushButton* ContinueButton;
    QLabel* HintLabel;

    // An empty hint hides the line.
    void SetHint(const QString& hint);

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    void retranslateUi() override;
    void PlaceExtras() override;
    void FitTexts() override;

private:
    QString m_strHint;
};

// The password dialog of an encrypted APFS volume, showing the volume's
// password hint when it has one. Closing it any way other than Continue
// means no scan.
enum class PasswordAnswer { Continue, Cancel };
PasswordAnswer AskApfsPassword(QString* password, const QString& hint = QString());
