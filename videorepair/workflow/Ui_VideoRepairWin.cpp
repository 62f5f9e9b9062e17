/*
 * Builds the window's widgets in code and gives them their texts. setupUi creates the title area
 * and two frames that cover the same space below it, one for each page, then calls retranslateUi
 * for the captions. Positions are absolute and relative to the parent, so a button at y 510 in a
 * frame at y 40 lies at 550 in the window. The file lists, the connections and the choice of
 * visible page are left to VideoRepairWindow.
 */
#include "videorepair/workflow/Ui_VideoRepairWin.h"

#include "videorepair/workflow/VideoImages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// The Qt parent owns the new widget and deletes it, so plain pointers are enough for the caller.
// The object name makes the widget reachable for style sheet selectors and findChild.
template <typename T> T* make(QWidget* parent, const char* name, const QRect& rect)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

// Ui_VideoRepairWin is no QObject and has no tr of its own; this one looks texts up under the
// fixed context VideoRepairWin. A translation stored under another context is not found, and the
// English source text comes back.
QString tr(const char* text)
{
    return QCoreApplication::translate("VideoRepairWin", text);
}
} // namespace

void Ui_VideoRepairWin::setupUi(QWidget* window)
{
    // Registered first because the style sheet of ProductImage below refers to a picture under
    // :/images/.
    InitVideoImages();
    // The window's style sheet selects by this name, which keeps the white background on the
    // window itself instead of passing it to every child widget.
    window->setObjectName(QStringLiteral("VideoRepairWin"));
    window->resize(850, 640);
    window->setStyleSheet(QStringLiteral("QWidget#VideoRepairWin{background-color:white;}"));

    TitleLabl = make<QLabel>(window, "TitleLabl", QRect(0, 0, 850, 34));
    TitleLabl->setAlignment(Qt::AlignCenter);
    TitleLabl->setStyleSheet(QStringLiteral("background-color:lightgray;"));
    MiniMaBtn = make<QPushButton>(window, "MiniMaBtn", QRect(780, 6, 26, 22));
    closeBtn = make<QPushButton>(window, "closeBtn", QRect(812, 6, 26, 22));
    AbutBtn_1 = make<QPushButton>(window, "AbutBtn_1", QRect(640, 6, 64, 22));
    HelpBtn = make<QPushButton>(window, "HelpBtn", QRect(710, 6, 64, 22));
    MoreToolsBtn = make<QPushButton>(window, "MoreToolsBtn", QRect(10, 6, 110, 22));

    // From y 40 with height 600 the page ends at 640, the window's height. frame_2 takes the same
    // rectangle, so one page has to be hidden while the other is shown.
    AddFile_frame = make<QFrame>(window, "AddFile_frame", QRect(0, 40, 850, 600));
    ProductImage = make<QLabel>(AddFile_frame, "ProductImage", QRect(24, 10, 64, 64));
    ProductImage->setStyleSheet(QStringLiteral("border-image:url(:/images/Product.png);"));
    AddHeading = make<QLabel>(AddFile_frame, "AddHeading", QRect(100, 14, 700, 30));
    QFont heading(QStringLiteral("Helvetica neue Medium"), 18);
    AddHeading->setFont(heading);
    MainString_labl = make<QLabel>(AddFile_frame, "MainString_labl", QRect(100, 50, 700, 20));
    chnageLoc_Labl = make<QLabel>(AddFile_frame, "chnageLoc_Labl", QRect(100, 80, 300, 20));
    Frame1_ListLabl_2 = make<QLabel>(AddFile_frame, "Frame1_ListLabl_2", QRect(24, 200, 400, 20));
    SelectAllBtn = make<QCheckBox>(AddFile_frame, "SelectAllBtn", QRect(23, 220, 200, 20));
    AddFileBtn = make<QPushButton>(AddFile_frame, "AddFileBtn", QRect(24, 510, 120, 30));
    RemoveBtn = make<QPushButton>(AddFile_frame, "RemoveBtn", QRect(154, 510, 120, 30));
    ChnageLoc_Btn = make<QPushButton>(AddFile_frame, "ChnageLoc_Btn", QRect(400, 80, 120, 24));
    RepairBtn = make<QPushButton>(AddFile_frame, "RepairBtn", QRect(704, 510, 120, 30));

    frame_2 = make<QFrame>(window, "frame_2", QRect(0, 40, 850, 600));
    stringLabl = make<QLabel>(frame_2, "stringLabl", QRect(24, 10, 800, 30));
    stringLabl->setFont(heading);
    stringLabl_2 = make<QLabel>(frame_2, "stringLabl_2", QRect(24, 44, 800, 40));
    stringLabl_2->setWordWrap(true);
    MainString_labl_2 = make<QLabel>(frame_2, "MainString_labl_2", QRect(24, 90, 400, 20));
    chnageLoc_Labl_2 = make<QLabel>(frame_2, "chnageLoc_Labl_2", QRect(24, 112, 300, 20));
    ChnageLoc_Btn_2 = make<QPushButton>(frame_2, "ChnageLoc_Btn_2", QRect(330, 110, 120, 24));
    referenceLinkBtn = make<QPushButton>(frame_2, "referenceLinkBtn", QRect(604, 130, 220, 22));
    referenceLinkBtn->setFlat(true);
    referenceLinkBtn->setStyleSheet(QStringLiteral("color:blue;text-decoration:underline;"));
    Frame2_ListLabl = make<QLabel>(frame_2, "Frame2_ListLabl", QRect(24, 130, 300, 20));
    Select_All = make<QCheckBox>(frame_2, "Select_All", QRect(24, 136, 200, 20));
    FileNameLabl = make<QLabel>(frame_2, "FileNameLabl", QRect(24, 470, 600, 20));
    FileProgress = make<QProgressBar>(frame_2, "FileProgress", QRect(24, 492, 800, 14));
    OverAllProgessLabl = make<QLabel>(frame_2, "OverAllProgessLabl", QRect(24, 512, 200, 20));
    PercentLabl = make<QLabel>(frame_2, "PercentLabl", QRect(774, 512, 50, 20));
    PercentLabl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    overAllProgess_2 = make<QProgressBar>(frame_2, "overAllProgess_2", QRect(24, 534, 800, 14));
    BackBtn = make<QPushButton>(frame_2, "BackBtn", QRect(24, 556, 120, 30));
    PreviewBtn = make<QPushButton>(frame_2, "PreviewBtn", QRect(444, 556, 120, 30));
    stopBtn = make<QPushButton>(frame_2, "stopBtn", QRect(704, 556, 120, 30));
    // Ends at the same right edge as stopBtn, 824 (634 + 190 and 704 + 120), and overlaps it.
    // Created later, it covers stopBtn whenever both are visible.
    saveBtn = make<QPushButton>(frame_2, "saveBtn", QRect(634, 556, 190, 30));
    // The palette sets white text for the active, inactive and disabled groups alike, in line with
    // the colour in the style sheet below.
    QPalette white = saveBtn->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        white.setBrush(group, QPalette::ButtonText, QBrush(Qt::white));
    saveBtn->setPalette(white);
    saveBtn->setStyleSheet(QStringLiteral("QPushButton{background-color:#2f80d1;color:white;}"
                                          "QPushButton:disabled{background-color:#9bbbe0;}"));

    // Comes last, since retranslateUi writes through the pointers that are set above.
    retranslateUi(window);
}

// Touches texts only, so it can be called again after each language change. Widgets whose text
// depends on the state of the work, such as stringLabl and FileNameLabl, get none here, and
// neither does saveBtn: the window has to set those itself, again after every language change.
void Ui_VideoRepairWin::retranslateUi(QWidget* window)
{
    window->setWindowTitle(tr("Zuderaz Repair for Video"));
    TitleLabl->setText(tr("Zuderaz Repair for Video"));
    // Symbols rather than words, so this caption and the next bypass translation.
    MiniMaBtn->setText(QStringLiteral("_"));
    closeBtn->setText(QStringLiteral("X"));
    AbutBtn_1->setText(tr("Update"));
    AbutBtn_1->setToolTip(tr("Update"));
    HelpBtn->setText(tr("Help"));
    MoreToolsBtn->setText(tr("More Tools"));
    AddHeading->setText(tr("Add damaged videos"));
    MainString_labl->setText(tr("Add videos to repair"));
    chnageLoc_Labl->setText(tr("To change location"));
    AddFileBtn->setText(tr("Add File"));
    RemoveBtn->setText(tr("Remove"));
    RepairBtn->setText(tr("Repair"));
    ChnageLoc_Btn->setText(tr("Change"));
    SelectAllBtn->setText(tr("Select All"));
    chnageLoc_Labl_2->setText(tr("To change location"));
    ChnageLoc_Btn_2->setText(tr("Change"));
    referenceLinkBtn->setText(tr("What is a reference file?"));
    Select_All->setText(tr("Select All"));
    PreviewBtn->setText(tr("Preview"));
    BackBtn->setText(tr("Back"));
    stopBtn->setText(tr("Stop"));
    OverAllProgessLabl->setText(tr("Overall Progress"));
}
