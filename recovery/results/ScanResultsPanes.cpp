// The status line, the scanning view, the right pane and the scanning graph
// of the results window.

#include "recovery/results/ScanResults.h"

#include "platform/desktop/QuitShortcut.h"
#include "platform/desktop/TextFit.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/chrome/TitleStripMenus.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QuickLook.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/preview/QPreviewThread.h"
#include "recovery/preview/ThumbnailPass.h"
#include "recovery/results/EntryDate.h"
#include "recovery/results/ScanResultsLayout.h"
#include "recovery/scan/FittedText.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/ScanningGraph.h"
#include "recovery/widgets/SmallDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

using namespace ScanResultsLayout;

// Builds the status bar as the loose layout m_layStatus, which CreateScanningWidget later puts
// into the body, so this must run first. CreateRightLayout in turn places m_lblSeparatorRight,
// made here. DeepScanButton, RecoverButton, m_btnStop and m_btnForward must already exist.
void ScanResults::CreateStatusWidget()
{
    m_lblSeparatorStatus = SeparatorLine(this);
    // This line has no parent yet; it gets one when CreateRightLayout adds it to the right pane's
    // grid.
    m_lblSeparatorRight = SeparatorLine(nullptr);
    m_lblStatus = WhiteLabel(QString(), 12, this);
    m_lblStatus->setObjectName(QStringLiteral("m_lblStatus"));
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The fixed width is read again below to size the gap before Stop, so it has to be set before
    // the row is laid out.
    m_lblStatus->setFixedWidth(265);
    SetTextColour(m_lblStatus, QPalette::WindowText, Qt::white, QColor(69, 69, 109));
    m_lblDeepScanIcon = new QLabel(this);
    m_lblDeepScanIcon->setFixedSize(20, 20);
    m_lblDeepScanIcon->setScaledContents(true);
    m_lblDeepScanIcon->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_DeepScanFind.png")));
    // The tooltip is copied once, here and for the prompt label. A later change to the button's
    // tooltip does not reach either label.
    m_lblDeepScanIcon->setToolTip(DeepScanButton->toolTip());
    m_lblDeepScanIcon->hide();
    m_lblDeepScanPrompt = WhiteLabel(tr("Deep Scan"), 12);
    m_lblDeepScanPrompt->setObjectName(QStringLiteral("m_lblDeepScanPrompt"));
    m_lblDeepScanPrompt->setToolTip(DeepScanButton->toolTip());
    const LanguageType language = InterfaceLanguage();
    // These widths are starting values for each language. FitWidthToText has to follow, because a
    // setFixedSize after it would overwrite the width it gives.
    DeepScanButton->setFixedSize(language == LanguageGerman || language == LanguageFrench ? 80
                                 : language == LanguageSpanish                            ? 100
                                 : language == LanguageJapanese                           ? 85
                                                                                          : 70,
                                 32);
    FitWidthToText(DeepScanButton);

    // The Deep Scan prompt is centred: the gap before Stop matches the status text.
    QGridLayout* prompt = BareGrid();
    // Puts two pixels between the prompt and its button, where BareGrid would leave none.
    prompt->setSpacing(2);
    prompt->addWidget(m_lblDeepScanPrompt, 0, 0, Qt::AlignVCenter);
    prompt->addWidget(DeepScanButton, 0, 1, Qt::AlignVCenter);
    QGridLayout* row = BareGrid();
    Gap(row, 0, 10);
    row->addWidget(m_lblStatus, 0, 1);
    // Columns 2 and 4 share the spare width equally, so the prompt is centred only while the parts
    // on either side of them are equally wide.
    row->setColumnStretch(2, 1);
    row->addLayout(prompt, 0, 3);
    row->setColumnStretch(4, 1);
    // Left of the prompt lie 10 + 265 pixels. If Recover is 90 wide the gap is 265 - 90 = 175, and
    // with Stop hidden the right side is 175 + 90 + 10 = 275 as well. The width of Recover is read
    // once, so resizing the button later shifts the balance.
    Gap(row, 5, m_lblStatus->width() - RecoverButton->width());
    row->addWidget(m_btnStop, 0, 6);
    row->addWidget(RecoverButton, 0, 7);
    Gap(row, 8, 10);
    m_layStatus = BareGrid();
    m_layStatus->addWidget(m_lblSeparatorStatus, 0, 0);
    // The row keeps its pixel even while the separator is hidden, so showing the line does not
    // move the bar. With the 60 below, the status bar is at least 61 high.
    m_layStatus->setRowMinimumHeight(0, 1);
    m_layStatus->addLayout(row, 1, 0);
    m_layStatus->setRowMinimumHeight(1, 60);

    m_btnStop->show();
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // would not compile. Hidden widgets take no room in the row, so Stop is the only button seen
    // there at first.
    for (QWidget* widget : {static_cast<QWidget*>(RecoverButton), static_cast<QWidget*>(DeepScanButton),
                            static_cast<QWidget*>(m_lblDeepScanPrompt), static_cast<QWidget*>(m_lblDeepScanIcon)})
        widget->hide();
    m_btnForward->setEnabled(false);
}

// Puts the splitter over the status bar inside m_lblBody. Both m_splitter and m_layStatus must
// exist before this runs, and m_lblScanning, made here without a parent, is placed later by
// CreateRightLayout.
void ScanResults::CreateScanningWidget()
{
    m_lblScanning = WhiteLabel(tr("Scanning"), 32);
    m_lblScanning->setObjectName(QStringLiteral("m_lblScanning"));
    m_lblScanning->setFixedHeight(50);
    m_lblScanning->setAlignment(Qt::AlignCenter);
    m_lblBody = new QLabel(this);
    m_lblBody->setObjectName(QStringLiteral("m_lblBody"));
    m_lblBody->setScaledContents(true);
    m_lblBody->setAutoFillBackground(true);
    // SetTextColour changes one role at a time, hence two calls. The Window role is the one that
    // the auto-filled background is painted with.
    SetTextColour(m_lblBody, QPalette::Base, QColor(96, 96, 109));
    SetTextColour(m_lblBody, QPalette::Window, QColor(96, 96, 109));
    QGridLayout* body = BareGrid(m_lblBody);
    body->addWidget(m_splitter, 2, 0);
    // Only the splitter's row stretches, so extra window height goes to the panes and the status
    // bar keeps its own.
    body->setRowStretch(2, 1);
    // Adding the layout also makes m_lblBody the parent of the widgets in it, Stop and Recover
    // among them.
    body->addLayout(m_layStatus, 3, 0);
    // The pictures of Stop and Recover are set once the buttons lie in the
    // body: a widget with a style sheet of its own has its style worked out
    // again each time it changes parent.
    BorderImage(m_btnStop, QStringLiteral(":/images/Resources/img_Stop.png"),
                QStringLiteral(":/images/Resources/img_StopDisable.png"));
    BorderImage(RecoverButton, QStringLiteral(":/images/Resources/img_Recover.png"));
}

// Makes the parts of the right pane, then stacks them in m_layRightPane and leaves the pane in its
// scanning state. It needs the pane, tree and thumbnail list from CreateTreeWidget, the separator
// from CreateStatusWidget and the label from CreateScanningWidget. CreateScanningGraph fills the
// two graph frames made here, so it comes afterwards.
void ScanResults::CreateRightLayout()
{
    m_frmRightPane->setObjectName(QStringLiteral("m_frmRightPane"));
    m_frmRightPane->setMinimumWidth(500);

    // Preview switch and its caption.
    m_lblPreviewSwitchBase = new QLabel;
    m_lblPreviewSwitchBase->setObjectName(QStringLiteral("m_lblPreviewSwitchBase"));
    m_lblPreviewSwitchBase->setFixedSize(29, 16);
    m_lblPreviewSwitchBase->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_TurnonPreview.png")));
    // The switch is a child of the base picture and has the same 29 by 16 size, so it covers it
    // exactly. Only the base goes into the layout, and the switch moves with it.
    m_swPreview = new PreviewSwitch(m_lblPreviewSwitchBase);
    m_swPreview->setRange(0, 100);
    m_swPreview->setOrientation(Qt::Horizontal);
    m_swPreview->setFixedSize(29, 16);
    m_swPreview->setValue(0);
    m_swPreview->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal {border: 1px;height: 16px;}QSlider::handle:horizontal {image: "
        "url(:/images/Resources/img_SliderOn.png);width: 17px;height:16px;margin: -5px 0;border-radius: 0px;}"));
    // The flag starts at 0 along with the slider's value; the two have to agree about whether the
    // preview is on.
    pApp.m_bPreviewSwitchOn = 0;
    m_lblTurnOnPreview = WhiteLabel(tr("Turn On Preview"), 13);
    m_lblTurnOnPreview->setObjectName(QStringLiteral("m_lblTurnOnPreview"));
    m_lblTurnOnPreview->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    switch (InterfaceLanguage()) {
    case LanguageGerman: m_lblTurnOnPreview->setFixedSize(160, 16); break;
    case LanguageFrench:
    case LanguageSpanish: m_lblTurnOnPreview->setFixedSize(210, 20); break;
    case LanguageJapanese: m_lblTurnOnPreview->setFixedSize(160, 20); break;
    // Italian takes its width from the text itself, which works because the text and font are
    // already set. The other languages start from a preset width.
    case LanguageItalian: m_lblTurnOnPreview->setFixedSize(m_lblTurnOnPreview->sizeHint().width(), 20); break;
    default: m_lblTurnOnPreview->setFixedSize(120, 16); break;
    }
    // The caption's width must be final before m_nPreviewBarWidth is added up below.
    FitWidthToText(m_lblTurnOnPreview);

    m_sldThumbSize = new QSlider(Qt::Horizontal);
    m_sldThumbSize->setObjectName(QStringLiteral("m_sldThumbSize"));
    m_sldThumbSize->setFixedSize(60, 16);
    m_sldThumbSize->setRange(1, 130);
    m_sldThumbSize->hide();
    QGridLayout* slider = BareGrid();
    // The empty strip lowers the slider a little: strip and slider, 3 + 16 = 19 pixels, are
    // centred in the bar as one block.
    slider->setRowMinimumHeight(0, 3);
    slider->addWidget(m_sldThumbSize, 1, 2);
    // The thumbnail view shows the slider beside the preview switch, not under it.
    slider->setContentsMargins(0, 0, 10, 0);

    m_frmPreviewBar = new QFrame;
    m_frmPreviewBar->setObjectName(QStringLiteral("m_frmPreviewBar"));
    m_frmPreviewBar->setFixedHeight(50);
    m_layPreviewBar = BareGrid(m_frmPreviewBar);
    Gap(m_layPreviewBar, 0, 15);
    m_layPreviewBar->addLayout(slider, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Set once the slider lies in the bar: a widget with a style sheet of its
    // own has its style worked out again each time it changes parent.
    m_sldThumbSize->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal {border: 1px;height:5px;background-color: rgb(66,66,76);margin: 6px 0;}"
        "QSlider::handle:horizontal {image: url(:/images/Resources/img_ThumbSlider.png);width: 14px;"
        "margin: -6px 0;border-radius: 0px;}"));
    m_layPreviewBar->addWidget(m_lblPreviewSwitchBase, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    Gap(m_layPreviewBar, 3, 5);
    m_layPreviewBar->addWidget(m_lblTurnOnPreview, 0, 4, Qt::AlignRight | Qt::AlignVCenter);
    Gap(m_layPreviewBar, 5, 8);
    // Adds the fixed gaps, the slider grid's right margin, the switch and the caption. A 120-pixel
    // caption gives 15 + 10 + 29 + 5 + 120 + 8 = 187. The slider's own 60 pixels are not counted,
    // so the bar needs more than this while the slider is shown. Any change to the bar's gaps must
    // be repeated here.
    m_nPreviewBarWidth = 15 + slider->contentsMargins().right() + m_lblPreviewSwitchBase->width() + 5
                         + m_lblTurnOnPreview->width() + 8;

    m_frmPreviewArea = new QFrame;
    m_frmPreviewArea->setObjectName(QStringLiteral("m_frmPreviewArea"));
    m_frmPreviewArea->setFixedHeight(200);
    m_lblPreview = new QLabel;
    m_lblPreview->setAlignment(Qt::AlignCenter);
    m_lblPreview->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_ClickToPreview.png")));
    BareGrid(m_frmPreviewArea)->addWidget(m_lblPreview, 0, 0, Qt::AlignCenter);

    // Scan progress: the graphs and the phase over the scan details.
    m_lblScanProgress = WhiteLabel(tr("Scan Progress"), 14);
    m_lblScanProgress->setObjectName(QStringLiteral("m_lblScanProgress"));
    m_lblScanProgress->setAlignment(Qt::AlignCenter);
    m_lblScanProgress->setFixedHeight(35);
    // Both graph frames lie in the same column, and the small one is hidden at the end of this
    // method. The fixed sizes set how large the graphs become, since each fills its frame.
    m_frmGraph = new QFrame;
    m_frmGraph->setObjectName(QStringLiteral("m_frmGraph"));
    m_frmGraph->setFixedSize(210, 210);
    m_frmSmallGraph = new QFrame;
    m_frmSmallGraph->setObjectName(QStringLiteral("m_frmSmallGraph"));
    m_frmSmallGraph->setFixedSize(150, 150);
    m_lblPhaseIcon = new QLabel;
    m_lblPhaseIcon->setFixedSize(17, 17);
    m_lblPhaseIcon->setAlignment(Qt::AlignCenter);
    m_lblPhaseIcon->setFont(HelveticaNeue(13));
    m_lblPhaseIcon->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Green.png")));
    pApp.m_strPhaseText = tr("Phase 1 of 1");
    // The label copies the text, so a later change to m_strPhaseText alone does not show.
    m_lblPhase = WhiteLabel(pApp.m_strPhaseText, 15);
    m_lblPhase->setObjectName(QStringLiteral("m_lblPhase"));
    m_lblPhase->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblPhase->setFixedHeight(17);
    auto* phase = new QHBoxLayout;
    phase->setContentsMargins(0, 0, 0, 0);
    phase->setSpacing(0);
    // Equal stretches at both ends centre the icon and text as a pair, and the text's left
    // alignment keeps it 5 pixels from the icon.
    phase->addStretch(1);
    phase->addWidget(m_lblPhaseIcon);
    phase->addSpacing(5);
    phase->addWidget(m_lblPhase);
    phase->addStretch(1);
    auto* graphs = new QVBoxLayout;
    graphs->setContentsMargins(0, 0, 0, 0);
    graphs->setSpacing(0);
    graphs->addWidget(m_lblScanProgress);
    graphs->addWidget(m_frmGraph, 0, Qt::AlignHCenter);
    graphs->addWidget(m_frmSmallGraph, 0, Qt::AlignHCenter);
    graphs->addLayout(phase);
    graphs->addSpacing(10);

    m_frmScanDetails = new QFrame;
    m_frmScanDetails->setObjectName(QStringLiteral("m_frmScanDetails"));
    QGridLayout* details = BareGrid(m_frmScanDetails);
    // Each entry holds the addresses of two member pointers, which the loop fills in. QT_TR_NOOP
    // marks the texts for translation, because tr() in the loop receives a variable that the
    // extraction tool cannot read.
    const struct { QLabel** caption; QLabel** value; const char* text; } rows[] = {
        {&m_lblLookingInCaption, &m_lblLookingIn, QT_TR_NOOP("Looking In:")},
        {&m_lblScanStatusCaption, &m_lblScanStatus, QT_TR_NOOP("Scanning Status:")},
        {&m_lblFilesFoundCaption, &m_lblFilesFound, QT_TR_NOOP("Files Found:")},
        {&m_lblTimeElapsedCaption, &m_lblTimeElapsed, QT_TR_NOOP("Time Elapsed:")},
        {&m_lblTimeLeftCaption, &m_lblTimeLeft, QT_TR_NOOP("Time Left:")}};
    const QColor detail(223, 223, 223);
    int row = 0;
    // Entries take the even rows 0, 2, 4, 6 and 8, and the odd rows between them are 5-pixel gaps.
    // Row 8 is the last, so the test below adds no gap after it. A further entry would need that
    // limit raised to keep its gap.
    for (const auto& entry : rows) {
        QLabel* caption = new QLabel(tr(entry.text));
        QFont bold = HelveticaNeue(14);
        bold.setBold(true);
        caption->setFont(bold);
        QLabel* value = new QLabel;
        value->setFont(HelveticaNeue(14));
        value->setFixedSize(350, 30);
        for (QLabel* label : {caption, value}) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            SetTextColour(label, QPalette::WindowText, detail);
        }
        if (row == 0)
            caption->setFixedHeight(30);
        details->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        details->addWidget(value, row, 2, Qt::AlignLeft | Qt::AlignTop);
        if (row < 8)
            details->setRowMinimumHeight(row + 1, 5);
        *entry.caption = caption;
        *entry.value = value;
        row += 2;
    }
    Gap(details, 1, 10);
    Gap(details, 3, 10);
    // These labels exist only once the loop has assigned the members, so the first texts are set
    // after it. Looking In gets no text here.
    ShowFitted(m_lblScanStatus, tr("Scanning under progress, please wait..."));
    ShowFitted(m_lblFilesFound, tr("Scanning for files & folders..."));
    m_lblTimeElapsed->setText(tr("Calculating..."));
    m_lblTimeLeft->setText(tr("Calculating..."));

    m_frmScanProgress = new QFrame;
    m_frmScanProgress->setObjectName(QStringLiteral("m_frmScanProgress"));
    QGridLayout* progress = BareGrid(m_frmScanProgress);
    Gap(progress, 0, 20);
    // Columns 0 and 4 stretch alike, which keeps the graphs and the details together near the
    // middle of a wide pane.
    progress->setColumnStretch(0, 1);
    progress->addLayout(graphs, 0, 1, Qt::AlignVCenter);
    Gap(progress, 2, 20);
    progress->addWidget(m_frmScanDetails, 0, 3, Qt::AlignVCenter);
    progress->setColumnStretch(4, 1);

    // Heading, wider in the languages whose texts run longer.
    m_lblHeading = new QLabel;
    m_lblHeading->setObjectName(QStringLiteral("m_lblHeading"));
    m_lblHeading->setWordWrap(true);
    m_lblHeading->setFont(HelveticaNeue(11));
    m_lblHeading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblHeading->setAutoFillBackground(true);
    SetTextColour(m_lblHeading, QPalette::Window, QColor(96, 96, 109));
    const bool wide = pApp.m_bFrench || pApp.m_bGerman || pApp.m_bItalian || pApp.m_bSpanish || pApp.m_bJapanese;
    // The size is fixed, so a longer heading has to wrap within it: 620 by 60 in the five
    // languages tested above, 580 by 40 otherwise.
    m_lblHeading->setFixedSize(wide ? 620 : 580, wide ? 60 : 40);
    SetHeadingText(tr("Software is looking for your recoverable files."),
                   tr("This may take some time depending on the size and condition of your storage media."));
    m_layHeading = BareGrid();
    Gap(m_layHeading, 0, 20);
    // Equal stretches on both sides centre the heading, and the 20-pixel minimums keep it off the
    // pane's edges.
    m_layHeading->setColumnStretch(0, 1);
    m_layHeading->addWidget(m_lblHeading, 1, 1);
    Gap(m_layHeading, 2, 20);
    m_layHeading->setColumnStretch(2, 1);

    // "Scanning" is centred over the pane: the first column balances the preview bar.
    QGridLayout* header = BareGrid();
    Gap(header, 0, m_nPreviewBarWidth);
    header->addWidget(m_lblScanning, 0, 1);
    header->setColumnStretch(1, 1);
    header->addWidget(m_frmPreviewBar, 0, 2);

    m_layViews = new QVBoxLayout;
    m_layViews->setContentsMargins(0, 0, 0, 0);
    m_layViews->setSpacing(0);
    m_layViews->addWidget(m_treeRight);

    // Scanning view, preview and lists share this one grid, and what is shown is decided by hiding
    // widgets, which then take no height. Rows 4 and 7 are the only ones that stretch, so spare
    // height is split above the heading and below the progress frame, which centres the two during
    // a scan.
    m_layRightPane = BareGrid(m_frmRightPane);
    m_layRightPane->addLayout(header, 0, 0);
    m_layRightPane->addWidget(m_frmPreviewArea, 2, 0);
    m_layRightPane->addWidget(m_lblSeparatorRight, 3, 0);
    m_layRightPane->setRowStretch(4, 1);
    m_layRightPane->addLayout(m_layHeading, 5, 0);
    m_layRightPane->addWidget(m_frmScanProgress, 6, 0);
    m_layRightPane->setRowStretch(7, 1);
    m_layRightPane->addLayout(m_layViews, 8, 0);
    m_layRightPane->addWidget(m_listThumbs, 9, 0);
    // Style sheets set after the move into the pane: a widget with one of its
    // own has its style worked out again each time it changes parent.
    m_listThumbs->setStyleSheet(CheckIndicatorStyle("QListView") + pApp.m_strScrollBarStyle
                                + QStringLiteral("QAbstractScrollArea::corner { background: transparent;}"
                                                 "QListWidget::item:pressed,QListWidget::item:selected"
                                                 "{background-color:#3399FF;}"));
    // This is the state for a running scan: the large graph and the details show, while the list,
    // the preview area and both separators wait. m_listThumbs is already hidden by
    // CreateTreeWidget.
    for (QWidget* widget : {static_cast<QWidget*>(m_frmSmallGraph), static_cast<QWidget*>(m_frmPreviewArea),
                            static_cast<QWidget*>(m_treeRight), static_cast<QWidget*>(m_lblSeparatorRight),
                            static_cast<QWidget*>(m_lblSeparatorStatus)})
        widget->hide();
    // Both frames belong to the pane by now. Calling show() on a widget without a parent would
    // open it as a window of its own.
    m_frmPreviewBar->show();
    m_frmScanProgress->show();
}

// Fills the frames made by CreateRightLayout with a large and a small graph that are set up alike,
// so either can stand in for the other.
void ScanResults::CreateScanningGraph()
{
    pApp.m_nPhaseCode = 2;
    // One palette serves both graphs. It is set on the graphs themselves and leaves the frames
    // around them as they are.
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::AlternateBase, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::yellow);
    }
    m_graphScan = new QScanningGraph(m_frmGraph);
    m_graphScanSmall = new QScanningSmallGraph(m_frmSmallGraph);
    const QColor green(1, 169, 26);
    // The small graph is handled through a QScanningGraph pointer, so a single loop configures
    // both and their settings cannot drift apart.
    const QPair<QFrame*, QScanningGraph*> graphs[] = {{m_frmGraph, m_graphScan}, {m_frmSmallGraph, m_graphScanSmall}};
    for (const auto& [frame, graph] : graphs) {
        // The grid makes the graph fill its fixed frame, 210 or 150 pixels square. A widget takes
        // only one layout, so running this method twice on the same frames would not work.
        BareGrid(frame)->addWidget(graph, 0, 0);
        graph->setPalette(palette);
        graph->setNullPosition(-135);
        graph->setDecimals(0);
        // All three stops carry the same green, so the colour does not change as the value rises.
        // A gradient needs only different colours here.
        graph->setDataColors({{0, green}, {0.5, green}, {1, green}});
        // Progress is given on a scale that ends at 100, so a half-finished scan is 50 and not
        // 0.5.
        graph->setMaximum(100);
        graph->setValue(0.0);
    }
}
