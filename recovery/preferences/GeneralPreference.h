#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

// The General page of the preferences: preview options and the small-partition
// filter, kept in the options store that the views, the preview and the scans
// read. Every absent key is written with its default on loading, so the store
// holds the whole set from the first start on.
class GeneralPreference : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralPreference(QWidget* parent = nullptr);

    // Loads the store into the boxes and publishes the small-partition limit.
    void GetInitialSettings();
    // Stores the boxes and publishes the limit.
    void SetFinalGeneralSettings();

    // The size list's untranslated entries and their limits in 512-byte sectors.
    static const char* const kSizeEntries[7];
    static const unsigned long long kSizeSectors[7];

    QCheckBox* ThumbPreviewCheckBox;
    QLabel* ThumbPreviewLabel;
    QLabel* label;
    QCheckBox* ThumbConvertCheckBox;
    QLabel* ThumbConvertLabel;
    QLabel* label_2;
    QCheckBox* ScannningPreviewCheckBox;
    QLabel* ScannningPreviewLabel;
    QLabel* label_3;
    QCheckBox* FullVersionCheckBox;
    QLabel* label_4;
    QCheckBox* HidePartitionCheckBox;
    QComboBox* PartitionHideComboBox;
    QLabel* HidePartitionLabel;

public slots:
    void OnHidePartitionsChange(int state);

protected:
    void changeEvent(QEvent* event) override;

private:
    void ByDefaultSettings();
    void FillSizeList();
    void WriteHideDefaults();
    void RetranslateUi();
    void SetFixedSizeWidget();
};
