/*
 * Holds pointers to the window's widgets, grouped by title area and page. They have no value until
 * setupUi has run, so neither they nor retranslateUi may be used before that. The widgets belong
 * to their Qt parents, which is why this class deletes nothing.
 */
#pragma once
// The widgets of the video-repair window, by their object names.
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class Ui_VideoRepairWin
{
public:
    // Title area
    QLabel* TitleLabl;
    QPushButton* MiniMaBtn;
    QPushButton* closeBtn;
    QPushButton* AbutBtn_1;
    QPushButton* HelpBtn;
    QPushButton* MoreToolsBtn;

    // First page
    QFrame* AddFile_frame;
    QPushButton* AddFileBtn;
    QPushButton* RemoveBtn;
    QPushButton* RepairBtn;
    QPushButton* ChnageLoc_Btn;
    QCheckBox* SelectAllBtn;
    QLabel* ProductImage;
    QLabel* MainString_labl;
    QLabel* chnageLoc_Labl;
    QLabel* Frame1_ListLabl_2;
    QLabel* AddHeading;

    // Second page
    QFrame* frame_2;
    QLabel* stringLabl;
    QLabel* stringLabl_2;
    QCheckBox* Select_All;
    QPushButton* ChnageLoc_Btn_2;
    QLabel* chnageLoc_Labl_2;
    QLabel* MainString_labl_2;
    QPushButton* referenceLinkBtn;
    QLabel* Frame2_ListLabl;
    QPushButton* PreviewBtn;
    QPushButton* saveBtn;
    QPushButton* BackBtn;
    QPushButton* stopBtn;
    QLabel* FileNameLabl;
    QProgressBar* FileProgress;
    QProgressBar* overAllProgess_2;
    QLabel* OverAllProgessLabl;
    QLabel* PercentLabl;

    // Meant for one call per object: a second would build another set of widgets over the first.
    void setupUi(QWidget* window);
    void retranslateUi(QWidget* window);
};
