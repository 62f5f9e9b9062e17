/*
 * Declares the options page that adds, edits and removes file types and sets the saving filter.
 * Code outside the page sets the window, calls OnInitialize to reset the adding pages, and calls
 * AddNewHeaderDone or SetFilter to commit. Size edits, removals and clearing the filter are
 * committed by the page's own slots.
 */
#pragma once

#include <QStringList>
#include <QWidget>

class AddHeaderAdvancedWdgt;
class ManuallyAddHeaderWdgt;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QPreferencesMainWindow;

// The Advanced options page: adding a file type (learned or typed), editing
// the average size of types and removing the user's own, and the saving filter.
class AdvancePreference : public QWidget
{
    Q_OBJECT
public:
    explicit AdvancePreference(QWidget* parent = nullptr);

    // The window whose command row the tabs switch.
    void SetPreferencesWindow(QPreferencesMainWindow* window) { pPreferencesMainWindow = window; }

    void OnInitialize();
    bool AddNewHeaderDone();
    void SetFilter();
    void SetFinalAdvanceSettings() {}

    // Members are initialised in the order they stand here, whatever the order in the
    // constructor's list. Each tab page must stay above the widgets that take it as their parent,
    // or they would be given an uninitialised pointer.
    QTabWidget* tabWidget;
    QWidget* AddHeaderTab;
    QRadioButton* DonotKnowRadioButton;
    QRadioButton* KnowRadioButton;
    QFrame* frame;
    QLabel* label_5;
    QWidget* EditHeaderTab;
    QLabel* label;
    QTableWidget* tableWidget;
    QPushButton* EditSizeButton;
    QLabel* NewSizeLabel;
    QLineEdit* NewSizelineEdit;
    QComboBox* NewSizeComboBox;
    QPushButton* RemoveButton;
    QWidget* SavingFilterTab;
    QRadioButton* includeFilterFileBtn;
    QLabel* label_2;
    QRadioButton* excludeFileFilterBtn;
    QComboBox* fileFilterCmbBox;
    QPushButton* removeFilterBtn;
    QPushButton* addFilterBtn;
    QLabel* label_6;
    QListWidget* fileFilterListWidget;
    QPushButton* RemoveFilterButton;

    ManuallyAddHeaderWdgt* m_pManuallyAddHeaderWdgt;
    AddHeaderAdvancedWdgt* m_pAddHeaderAdvancedWdgt;
    QStringList m_lstFilterGroups;
    // Mirrors the rows of fileFilterListWidget; both must change together, because SetFilter saves
    // from this list.
    QStringList m_lstFilterEntries;
    int m_nSelectedHeaderId = 0;
    // Stays -1 until a row is clicked; the lookup then yields no record, and editing or removing
    // does nothing.
    int m_nSelectedHeaderRow = -1;

signals:
    void EditHeaderListSize(unsigned long size);

public slots:
    void AppendSizeInHeader(unsigned long size);
    void OnRemoveFilterAdded();
    void SetCmbToolTip(const QString& text);
    void RemoveFilterFileFromList();
    void AddFilterFileToList();
    void OnItemSelectionChanged(QTableWidgetItem* item);
    void OnEditSize();
    void OnRemoveHeaderListEntry();
    void OnShowDontKnowWidget();
    void OnShowKnowWidget();
    void OnTabWidgetClicked(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnEditHeaderInit();
    void SetFlags();
    void ConnectSignals();
    void intializeList();
    void RetranslateUi();
    void PlaceWrappedTexts();
    void FillUnitBox();
    void HideNewSize();
    void EnableFilterEditing(bool enabled);
    // The list record of a table row, null when the row is gone.
    int RecordIndexOfRow(int row) const;

    // Not owned, and null until SetPreferencesWindow is called, so test it before use.
    QPreferencesMainWindow* pPreferencesMainWindow = nullptr;
};
