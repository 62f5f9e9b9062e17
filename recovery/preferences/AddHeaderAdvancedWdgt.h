#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The page that learns a signature from ten or more sample files: the first
// 16 bytes of each are searched for 3 to 8 bytes at one offset that 70 % of
// the samples share.
class AddHeaderAdvancedWdgt : public QWidget
{
    Q_OBJECT
public:
    explicit AddHeaderAdvancedWdgt(QWidget* parent = nullptr);

    // The file chooser of "Add"; tests put their own in its place.
    static std::function<QStringList(QWidget*)> s_chooseFiles;

    void OnInitialSettings();
    // Learns the signature and appends the record; true when it was written.
    bool AddNewHeaderAdvancedWay();

    // The first window of the search order that `threshold` samples share:
    // references in order, sizes 8 down to 3, offsets from 0; never all zero.
    static bool FindSignature(const QList<QByteArray>& headers, QByteArray* signature, int* offset);
    // Up to `size` bytes of a file from `offset`, -1 when it cannot be read.
    static int ReadDisk(const QString& path, unsigned long offset, unsigned char* buffer, unsigned int size);

    QStringList Samples() const { return m_lstSamples; }

    QLabel* label;
    QListWidget* listWidget;
    QPushButton* AddButton;
    QPushButton* ResetButton;
    QLabel* label_3;
    QComboBox* GroupComboBox;
    QLabel* label_2;
    QLineEdit* lineEdit;
    QComboBox* comboBox;

signals:
    void AddItemInListWidget(const QString path);

public slots:
    void OnReset();
    void OnAdd();
    void EnterItemInListWidget(const QString path);

protected:
    void changeEvent(QEvent* event) override;

private:
    enum Refusal { Mismatch = 1, Duplicate = 2, TooSmall = 4, Bundle = 8, Unreadable = 16 };
    int ValidExtension(const QStringList& files);
    // 1 same content, 0 different, -1 a file could not be read.
    static int CheckDuplicate(const QString& one, const QString& other);
    void FillLists();
    void RetranslateUi();
    void SetFixedSizeWidget();

    QStringList m_lstSamples;
    int m_nSampleCount = 0;
};
