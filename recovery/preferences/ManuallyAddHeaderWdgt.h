#pragma once

#include <QByteArray>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

// The page for a signature the user knows: name, extension, group, largest
// size, the header bytes in hexadecimal and their offset.
class ManuallyAddHeaderWdgt : public QWidget
{
    Q_OBJECT
public:
    explicit ManuallyAddHeaderWdgt(QWidget* parent = nullptr);

    void OnInitialSettings();
    // Checks the entries and appends the record; true when it was written.
    bool AddNewHeader();

    // True when the header text is laid out wrongly (a blank at every third
    // place, hexadecimal digits between).
    static bool ValidateHeaderEntry(const QString& text);
    // The bytes of a header text: groups at 0, 3, 6, ..., at most 15; the
    // blanks that end the text give none.
    static QByteArray HeaderBytes(const QString& typed);

    QLabel* SignatureLabel;
    QFrame* line;
    QLabel* label_2;
    QLineEdit* SoftwareNameLineEdit;
    QLabel* label_4;
    QLineEdit* FileExtensionLineEdit;
    QLabel* label_3;
    QComboBox* GroupComboBox;
    QLabel* label_5;
    QLineEdit* MaxFileSizeLineEdit;
    QComboBox* SizeComboBox;
    QLabel* label_7;
    QLineEdit* HeaderLineEdit;
    QLabel* label_9;
    QLineEdit* AtOffsetLineEdit;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddHeaderInitManually();
    void RetranslateUi();
    void FillLists();
    void SetFixedSizeWidget();
};

// The groups a user type may join, in list order, and their category codes.
QStringList EditionGroupEntries();
int CategoryOfGroupEntry(int index);
// A size typed in KB or MB as KiB (0 when it is no number).
unsigned long long SizeInKB(const QString& number, bool megabytes);
