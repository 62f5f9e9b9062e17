// The found-file lists of the results window and the buttons above them.

#include "recovery/results/ScanResults.h"

#include "platform/desktop/ElidedTextTips.h"
#include "platform/desktop/QuitShortcut.h"
#include "platform/desktop/TextFit.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/chrome/TitleStripMenus.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QuickLook.h"
#include "recovery/permissions/KextStager.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/preview/ThumbnailPass.h"
#include "recovery/results/EntryDate.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResultsLayout.h"
#include "recovery/scan/FittedText.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/SmallDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

using namespace ScanResultsLayout;

void ScanResults::CreateTreeWidget()
{
    m_dlgBusy = new ProgressDlg(this);
    m_dlgBusy->hide();
    m_dlgFileMask = new FileMask(this);
    m_dlgFileMask->hide();
    const QString checkBoxes = CheckIndicatorStyle("QTreeView");

    // The trees are made in the panes that hold them: a tree with a style
    // sheet of its own that changes parent has its style worked out again.
    m_frmLeftPane = new QFrame(this);
    m_frmRightPane = new QFrame(this);
    m_treeLeft = new MyLeftTreeWidget(m_frmLeftPane);
    m_treeLeft->setObjectName(QStringLiteral("m_treeLeft"));
    m_treeLeft->setFrameShape(QFrame::NoFrame);
    m_treeLeft->setFrameShadow(QFrame::Plain);
    m_treeLeft->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_treeLeft->setAutoFillBackground(true);
    m_treeLeft->setColumnCount(9);
    m_treeLeft->setHeaderLabels(QVector<QString>(9).toList());
    for (int column = 1; column < 9; ++column)
        m_treeLeft->setColumnHidden(column, true);
    m_treeLeft->setHeaderHidden(true);
    // Names take the tree's width and are cut in the middle, with the whole
    // name on hover, rather than running on under the pane's edge.
    m_treeLeft->header()->setStretchLastSection(false);
    m_treeLeft->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_treeLeft->setItemDelegate(new ElidedTextTips(m_treeLeft));
    m_treeLeft->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeLeft->setFont(HelveticaNeue(10));
    m_treeLeft->setTextElideMode(Qt::ElideMiddle);
    m_treeLeft->setMinimumWidth(255);
    m_treeLeft->setFocusPolicy(Qt::StrongFocus);
    {
        QPalette palette = m_treeLeft->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(51, 47, 55));
            palette.setColor(group, QPalette::Window, QColor(51, 47, 55));
            palette.setColor(group, QPalette::Text, group == QPalette::Disabled ? QColor(69, 69, 69) : Qt::white);
            palette.setColor(group, QPalette::Highlight, QColor(51, 153, 255));
        }
        m_treeLeft->setPalette(palette);
    }
    QString leftStyle = checkBoxes;
    if (IsHigherOS())
        leftStyle += QStringLiteral("QTreeView::branch:closed:has-children{image: url(:/images/SIP/img_BranchClosed.png);}"
                                    "QTreeView::branch:open:has-children{image: url(:/images/SIP/img_BranchOpen.png);}");
    m_treeLeft->setStyleSheet(leftStyle + pApp.m_strScrollBarStyle);

    // The empty Deleted List notice lies over the left tree.
    m_lblLeftTreeOverlay = new QLabel(m_treeLeft);
    m_lblLeftTreeOverlay->setObjectName(QStringLiteral("m_lblLeftTreeOverlay"));
    m_lblLeftTreeOverlay->setAlignment(Qt::AlignCenter);
    m_lblLeftTreeOverlay->setWordWrap(true);
    m_lblNoDeletedData = WhiteLabel(tr("No deleted data found..."), 12);
    m_lblNoDeletedData->setAlignment(Qt::AlignCenter);
    m_lblNoDeletedData->setWordWrap(true);
    m_lblRun = WhiteLabel(tr("Run"), 12);
    m_lblRun->setAlignment(Qt::AlignCenter);
    const bool german = pApp.m_bGerman;
    const bool romance = pApp.m_bFrench || pApp.m_bItalian || pApp.m_bSpanish;
    m_lblRun->setFixedWidth(german ? 60 : romance ? 40 : 25);
    m_btnRunDeepScan = new QPushButton(tr("Deep Scan"));
    m_btnRunDeepScan->setObjectName(QStringLiteral("m_btnRunDeepScan"));
    m_btnRunDeepScan->setFixedWidth(german ? 120 : (romance || pApp.m_bJapanese) ? 140 : 90);
    m_btnRunDeepScan->setFlat(true);
    QFont link = HelveticaNeue(12);
    link.setUnderline(true);
    m_btnRunDeepScan->setFont(link);
    FitWidthToText(m_lblRun);
    FitWidthToText(m_btnRunDeepScan);
    // The panel's style sheet decides the text colour over the palette: the
    // link colours are given here.
    m_btnRunDeepScan->setStyleSheet(QStringLiteral("QPushButton{color: rgb(60, 154, 255);}"
                                                   "QPushButton:disabled{color: rgb(120, 120, 120);}"
                                                   "QPushButton:pressed{border:none;}"));
    m_btnRunDeepScan->setCursor(Qt::PointingHandCursor);
    m_btnRunDeepScan->setMouseTracking(true);
    for (QLabel* label : {m_lblLeftTreeOverlay, m_lblNoDeletedData, m_lblRun})
        SetTextColour(label, QPalette::WindowText, Qt::white, QColor(69, 69, 109));
    QGridLayout* overlay = BareGrid(m_lblLeftTreeOverlay);
    overlay->setRowStretch(0, 1);
    overlay->addWidget(m_lblNoDeletedData, 1, 0);
    auto* runRow = new QHBoxLayout;
    runRow->addStretch(1);
    runRow->addWidget(m_lblRun);
    runRow->addWidget(m_btnRunDeepScan);
    runRow->addStretch(1);
    overlay->addLayout(runRow, 2, 0);
    overlay->setRowStretch(3, 1);
    QGridLayout* fill = BareGrid(m_treeLeft);
    fill->addWidget(m_lblLeftTreeOverlay, 0, 0);
    for (QWidget* widget : {static_cast<QWidget*>(m_lblLeftTreeOverlay), static_cast<QWidget*>(m_lblNoDeletedData),
                            static_cast<QWidget*>(m_lblRun), static_cast<QWidget*>(m_btnRunDeepScan)})
        widget->hide();

    m_treeRight = new MyRightTreeWidget(m_frmRightPane);
    m_treeRight->setObjectName(QStringLiteral("m_treeRight"));
    m_treeRight->setColumnCount(16);
    m_treeRight->setHeaderLabels({QStringLiteral("       ") + tr("File Name"), QStringLiteral(" ") + tr("Type"),
                                  QStringLiteral("ID"), QStringLiteral("ParentID"),
                                  tr("Size") + QStringLiteral("     "), tr("Reserved1"), tr("Reserved2"),
                                  QStringLiteral(" ") + tr("Creation Date"),
                                  QStringLiteral(" ") + tr("Modification Date"), tr("Reserved3"), tr("Reserved4"),
                                  tr("Reserved5"), tr("Creation Date Data"), tr("Modification Date Data"),
                                  tr("Reserved6"), QStringLiteral("FileSystemType")});
    m_header = new CustomHeader(m_treeRight);
    m_treeRight->setHeader(m_header);
    // The header's box marks or unmarks every row of the list, as a click on
    // each row's box would; its look then follows the rows.
    connect(m_header->m_pCheckBox, &QCheckBox::clicked, this, &ScanResults::OnMasterCheckBoxClicked);
    // The list opens at the drive page's width with every column in view: the
    // other columns are as wide as their texts need and the name takes what
    // is left, cut in the middle where it is longer.
    m_header->setMinimumSectionSize(40);
    for (int column : {RightColumn::Type, RightColumn::Size, RightColumn::Created, RightColumn::Modified})
        m_header->resizeSection(column, m_header->minimumSectionSize());
    m_treeRight->setFrameShape(QFrame::NoFrame);
    m_treeRight->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_treeRight->setAutoFillBackground(true);
    m_treeRight->setAlternatingRowColors(true);
    m_treeRight->setTextElideMode(Qt::ElideMiddle);
    m_treeRight->setItemDelegate(new ElidedTextTips(m_treeRight));
    m_treeRight->setSortingEnabled(true);
    m_treeRight->sortByColumn(0, Qt::AscendingOrder);
    m_treeRight->setRootIsDecorated(false);
    m_treeRight->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_treeRight->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int column : {2, 3, 5, 6, 9, 10, 11, 12, 13, 14, 15})
        m_treeRight->setColumnHidden(column, true);
    m_header->setStretchLastSection(false);
    m_header->setSectionResizeMode(RightColumn::Name, QHeaderView::Stretch);
    m_header->setCascadingSectionResizes(false);
    m_header->setTextElideMode(Qt::ElideRight);
    QTreeWidgetItem* headerItem = m_treeRight->headerItem();
    for (int column = 0; column < 15; ++column) {
        headerItem->setFont(column, HelveticaNeue(12));
        headerItem->setForeground(column, Qt::white);
        headerItem->setTextAlignment(column, column == 4 ? Qt::AlignRight | Qt::AlignVCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
    }
    {
        QPalette palette = m_treeRight->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(96, 96, 109));
            palette.setColor(group, QPalette::AlternateBase, QColor(87, 87, 100));
            palette.setColor(group, QPalette::WindowText, QColor(116, 116, 141));
            palette.setColor(group, QPalette::Text, Qt::white);
            palette.setColor(group, QPalette::Highlight, QColor(51, 153, 255));
        }
        m_treeRight->setPalette(palette);
    }
    // The sort arrow has a place of its own at the right of its section, in
    // the section's padding, so that no header text runs under it.
    m_treeRight->setStyleSheet(
        QStringLiteral("QHeaderView::down-arrow { image: url(:/images/Resources/img_down_arrow.png);width: 20px; "
                       "height:7px; subcontrol-origin: border; subcontrol-position: center right; }"
                       "QHeaderView::up-arrow { image: url(:/images/Resources/img_up_arrow.png);width: 20px; "
                       "height:7px; subcontrol-origin: border; subcontrol-position: center right;}"
                       "QHeaderView::section{background-color: rgb(66,66,76);border: 1px solid #74748D;height:26px;"
                       "margin: 0px;padding-right: 24px;background:rgb(66,66,76);bold}")
        + checkBoxes + pApp.m_strScrollBarStyle);
    // Types, sizes and dates are never cut: their columns hold the widest of
    // them, measured with the header's style sheet, whose padding keeps the
    // sort arrow's room.
    const QFont rowFont = EntryRow::Font();
    FitColumnToTexts(m_treeRight, RightColumn::Type, EntryRow::TypeTexts(), rowFont);
    // The widest size text: two decimals of a unit's largest figure.
    FitColumnToTexts(m_treeRight, RightColumn::Size,
                     {pApp.GetSizeString(1099511627776LL - 10 * 1048576LL) + QLatin1Char(' ')}, rowFont);
    for (int column : {RightColumn::Created, RightColumn::Modified})
        FitColumnToTexts(m_treeRight, column, EntryDate::SampleTexts(pApp.m_bJapanese), rowFont);
    m_treeRight->hide();

    m_listThumbs = new MyListWidget;
    m_listThumbs->setObjectName(QStringLiteral("m_listThumbs"));
    m_listThumbs->setViewMode(QListView::IconMode);
    m_listThumbs->setIconSize(QSize(120, 120));
    m_listThumbs->setSpacing(5);
    m_listThumbs->setAutoFillBackground(true);
    m_listThumbs->setFrameShape(QFrame::Box);
    m_listThumbs->setFrameShadow(QFrame::Plain);
    m_listThumbs->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_listThumbs->setFocusPolicy(Qt::StrongFocus);
    m_listThumbs->setResizeMode(QListView::Adjust);
    m_listThumbs->setUniformItemSizes(true);
    // Captions are shortened in the middle, where names of one camera differ least.
    m_listThumbs->setTextElideMode(Qt::ElideMiddle);
    m_listThumbs->setSelectionRectVisible(true);
    m_listThumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listThumbs->setMovement(QListView::Static);
    m_listThumbs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    {
        QPalette palette = m_listThumbs->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(87, 87, 100));
            palette.setColor(group, QPalette::Window, QColor(87, 87, 100));
            palette.setColor(group, QPalette::Text, Qt::white);
        }
        m_listThumbs->setPalette(palette);
    }
    // Its style sheet is set once it lies in the right pane (CreateRightLayout).
    m_listThumbs->hide();
}

void ScanResults::CreateHeaderWidget()
{
    const bool italian = pApp.m_bItalian;
    const QString style = QStringLiteral(
        "QPushButton{border-image: url(:/images/Resources/img_TreeList.png);color:rgb(0,0,0);text-align:center;}"
        "QPushButton:hover { border-image: url(:/images/Resources/img_TreeListHover.png);color:rgb(255,255,255);"
        "text-align:center;}QPushButton:checked { border-image: url(:/images/Resources/img_TreeListPressed.png);"
        "color:rgb(255,255,255);text-align:center;}QPushButton:pressed { border-image: "
        "url(:/images/Resources/img_TreeListPressed.png);color:rgb(255,255,255);text-align:center;}");
    const LanguageType language = InterfaceLanguage();
    auto in = [language](std::initializer_list<LanguageType> languages) {
        return std::find(languages.begin(), languages.end(), language) != languages.end();
    };
    const struct { QPushButton** button; const char* name; const char* text; bool wide; } lists[] = {
        {&m_btnClassicList, "m_btnClassicList", QT_TR_NOOP("Classic List"),
         in({LanguageFrench, LanguageGerman, LanguageItalian, LanguageJapanese})},
        {&m_btnFileList, "m_btnFileList", QT_TR_NOOP("File List"), in({LanguageJapanese, LanguageSpanish})},
        {&m_btnDeletedList, "m_btnDeletedList", QT_TR_NOOP("Deleted List"),
         in({LanguageItalian, LanguageGerman, LanguageSpanish})}};
    // The buttons spread over the pane with at least a few pixels between
    // them: fixed gaps made the pane, and the window with it, wider than the
    // drive page in most languages.
    const int gap = 5;
    m_layListButtons = BareGrid();
    Gap(m_layListButtons, 0, gap);
    int column = 1;
    int buttonsWidth = 0;
    for (const auto& list : lists) {
        auto* button = new QPushButton(tr(list.text));
        button->setObjectName(QLatin1String(list.name));
        button->setCheckable(true);
        button->setFixedSize(list.wide ? 90 : 80, 19);
        button->setFont(HelveticaNeue(italian ? 11 : 12));
        button->setStyleSheet(style);
        FitWidthToText(button);
        button->hide();
        buttonsWidth += button->width();
        m_layListButtons->addWidget(button, 0, column++, Qt::AlignVCenter);
        if (column < 6) {
            Gap(m_layListButtons, column, gap);
            m_layListButtons->setColumnStretch(column++, 1);
        }
        *list.button = button;
    }
    Gap(m_layListButtons, 6, gap);
    m_lblListButtonsBar = new QLabel;
    // Buttons grown to their texts may need more than the left pane's width,
    // which then widens (see SetLayout). They are hidden until there are
    // results, and a layout counts no hidden widget: the bar holds their
    // row's width itself.
    m_lblListButtonsBar->setMinimumWidth(buttonsWidth + 4 * gap);
    m_lblListButtonsBar->setObjectName(QStringLiteral("m_lblListButtonsBar"));
    m_lblListButtonsBar->setFixedHeight(27);
    m_lblListButtonsBar->setScaledContents(true);
    m_lblListButtonsBar->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_TreeViewBase.png")));
    BareGrid(m_lblListButtonsBar)->addLayout(m_layListButtons, 0, 0);
}
