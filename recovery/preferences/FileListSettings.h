#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTableWidgetItem;

// The Supported File Types page: the listed signature records in groups, each
// under a heading that opens its table, with a tick per file type. Ticks go
// straight into the records' selected flags; FileList_OnOk turns them into the
// working header list that the signature search of the scans uses.
class FileListSettings : public QWidget
{
    Q_OBJECT
public:
    explicit FileListSettings(QWidget* parent = nullptr);

    // Refills the tables from the records; Photo open, the rest closed.
    void OnInitialSettings();
    // Rebuilds the working header list and its indexes from the selection.
    // False, after telling the person, while a scan or a save uses the list.
    bool FileList_OnOk();
    void UpdateCheckBoxInitially();

    static bool IsExactSize(int id);
    static QString GetFileSize(int id, unsigned long size);

    enum GroupKind { Photo, Audio, Video, Document, Archive, Application, Text, GroupCount };

    QFrame* InformationFrame;
    QLabel* InformationLabel;
    QFrame* GroupFrame[GroupCount];
    QLabel* GroupPixmapLabel[GroupCount];
    QLabel* GroupLabel[GroupCount] = {};
    QCheckBox* GroupCheckBox[GroupCount];
    QPushButton* GroupButton[GroupCount];
    QTableWidget* GroupTable[GroupCount] = {};
    int m_nSelectedId[GroupCount] = {};

    QScrollArea* m_pScrollArea;
    QLabel* m_pFrameWidget;
    int m_nTableWidgetHeight;
    int m_nFrameWidth = 440;
    int m_nFrameHeight = 0;

    // The groups of the edition the page was built for, in page order.
    QList<GroupKind> EditionGroups() const;
    // The record categories a group lists.
    QList<int> CategoriesOf(GroupKind group) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Kept from construction: the tables exist only for this edition's groups,
    // whatever edition is current later.
    const unsigned char m_nEdition;

    void CreateWidget();
    void CreateFileFormatList();
    void DisplayGroupList(GroupKind group);
    void OnGroupButtonClicked(GroupKind group);
    void OnGroupChecked(GroupKind group, bool checked);
    void OnGroupItemSelectionChanged(GroupKind group, QTableWidgetItem* item);
    void GroupUpdateHeaderList(GroupKind group, int row, int column);
    void OnGroupTickChanged(GroupKind group, QTableWidgetItem* item);
    void ApplyGroupState(GroupKind group);
    void SetHeaderLabels(QTableWidget* table);
    void ResizeContents();
    void RetranslateHeadings();
};
