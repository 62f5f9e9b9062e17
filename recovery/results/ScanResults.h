#pragma once

#include <QMainWindow>

#include "recovery/results/ResultsSink.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// The results window of a scan. The engines hand what they find to its
// ResultsSink side from their scan threads; the window shows the folder tree.
// This is the part of the window that the found-entry tree needs; the views,
// saving and the rest of the window are built on it.
class ScanResults : public QMainWindow, public ResultsSink
{
    Q_OBJECT
public:
    explicit ScanResults(QWidget* parent = nullptr);
    ~ScanResults() override;

    // Start of a scan, results given up, and the deep scan started from here.
    void OnInit();
    void CleanList();
    void CleanListForDeepScan();

    void SetHeadingText(QString title, QString subTitle);

    // A quick scan that found nothing goes on as a deep scan: the window shows
    // that while the engine switches. Called from the scan thread.
    void SwitchToDeepScanMode(bool show);
    void SwitchToDeepScanModeClose();
    void SelectItemOfRightTree();

    QTreeWidget* m_treeLeft = nullptr;     // folders; 9 columns, only column 0 shown
    QTreeWidget* m_treeRight = nullptr;    // files of the chosen folder; 16 columns
    QLabel* m_lblScanProgress = nullptr;
    QLabel* m_lblHeading = nullptr;
    QPushButton* m_btnClassicList = nullptr;

signals:
    void ShowSwitchToDeepScanMode(bool show);
    void ShowSwitchToDeepScanModeClose();
    void OnSetStatusMsg(bool show);
    void SearchFoldersProgress(unsigned long count);

public slots:
    void SetFileFoundForPID();
    void SetT2M1FileFoundForPID();
    void OnAPFSExpandedTree();
    void OnExpandedTree();
    void SetExpandedCreatingTree();
    void OnTreeItemExpand(unsigned long id);

protected:
    void OnFolderProgress(unsigned long count) override;
    void OnRootItemShown(bool creatingTree) override;

private:
    void CreateTreeWidget();
    void CollapseToFirst();
};
