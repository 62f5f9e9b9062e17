/*
 * Drives the video repair window: a page for adding files, a page with the repair list, and three
 * worker threads that repair, save and preview. The constructor only sets up a temporary work
 * folder; OnInit must run before the window is used, as it builds the widgets, dialogs, menus and
 * connections. The repair and saving threads report back by signals to slots of this class. List
 * rows keep untranslated state codes in hidden columns, from which changeEvent rebuilds the
 * visible status texts. Global flags hold the current step and the language, and the destructor
 * waits for the threads before it touches shared state.
 */
#include "videorepair/workflow/VideoRepairWindow.h"

#include "StartMarker.h"
#include "common/dialogs/CloseApplicationDlg.h"
#include "common/dialogs/StopDlg.h"
#include "platform/bundle/BundleLauncher.h"
#include "platform/desktop/ElidedTextTips.h"
#include "platform/desktop/QuitShortcut.h"
#include "platform/desktop/TextFit.h"
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/AboutDlg.h"
#include "videorepair/workflow/AdvanceRepairDialogs.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/SaveDlgClass.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>

// QTemporaryDir replaces the XXXXXX with a unique ending, so two running instances get separate
// folders. It deletes its folder when it is destroyed, unless the destructor below turns that off.
VideoRepairWindow::VideoRepairWindow(QWidget* parent)
    : QWidget(parent), m_WorkFolder(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/Deravidiv-XXXXXX"))
{
    m_nNextFileID = 2;
    m_MainPage = this;
    // The engine works in this folder until the user saves; without it the
    // outputs would go beside the sources.
    if (m_WorkFolder->isValid())
        m_WorkDir = m_WorkFolder->path();
}

VideoRepairWindow::~VideoRepairWindow()
{
    // The threads are members: stop a running batch and wait for all three
    // before anything they report to is gone.
    WaitForWorkers();
    // Both globals are cleared only while they still refer to this window, so a value set by
    // someone else since then survives.
    if (m_MainPage == this)
        m_MainPage = nullptr;
    if (m_WorkFolder->isValid() && m_WorkDir == m_WorkFolder->path())
        m_WorkDir.clear();
    // Outputs whose copy failed, and that were not saved since, stay where
    // the notice said they are; the rest of the work folder goes.
    if (m_RunOutputs.KeepsAny() && m_WorkFolder->isValid()) {
        // Must happen before the member is destroyed: automatic removal would take the whole
        // folder, the kept outputs included.
        m_WorkFolder->setAutoRemove(false);
        m_RunOutputs.ClearAllBut(m_WorkFolder->path());
    }
}

// Blocks the calling thread until all three workers are idle. A running repair is asked to stop
// through bStopFlag, a running save gets no such request here and copies its list to the end, and
// the preview's helper process is killed.
void VideoRepairWindow::WaitForWorkers()
{
    if (m_RepairThread.isRunning()) {
        bStopFlag = true;
        m_RepairThread.wait();
    }
    m_SavingThread.wait();
    m_PreviewThread.EndHelper();
}

// Call once, after construction. The order matters: setupUi creates the frames that the lists are
// placed in, the lists must exist before their fonts and delegates are set, and the dialogs before
// their buttons are connected.
void VideoRepairWindow::OnInit()
{
    m_bAddListReady = false;
    bAddReferenceBtnClicked = false;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    ui.setupUi(this);
    // Comes before the move below, which uses width() and height(). On a free screen area of 1440
    // x 900 at the origin the centre is (719, 449), and the window's corner goes to (719 - 425,
    // 449 - 320) = (294, 129).
    setFixedSize(850, 640);
    // A frameless window would open at the screen's corner: it starts in
    // the middle of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    AddQuitShortcut(this, [this] { close(); });

    m_AddFileTree = new MyTreeWidget(ui.AddFile_frame);
    m_AddFileTree->setObjectName(QStringLiteral("m_AddFileTree"));
    m_AddFileTree->setFocusPolicy(Qt::NoFocus);
    m_AddFileTree->setColumnCount(0);
    m_AddFileTree->setHeaderHidden(true);
    m_AddFileTree->setGeometry(24, 250, 800, 300);
    // A child of the list, not of the page, so it lies over the list's empty area and its position
    // counts from the list's corner.
    m_pAddImageBtn = new QPushButton(m_AddFileTree);
    m_pAddImageBtn->setObjectName(QStringLiteral("m_pAddImageBtn"));
    m_pAddImageBtn->setGeometry(319, 80, 141, 141);
    m_pAddImageBtn->setText(tr("+\nAdd File"));
    m_pAddImageBtn->setStyleSheet(QStringLiteral("QPushButton{border:2px dashed #2f80d1;border-radius:8px;"
                                                 "color:#2f80d1;font-size:16pt;}"));

    m_RepairTree = new MyTreeWidget(ui.frame_2);
    m_RepairTree->setObjectName(QStringLiteral("m_RepairTree"));
    m_RepairTree->setFocusPolicy(Qt::NoFocus);
    m_RepairTree->setGeometry(24, 160, 800, 300);
    m_RepairTree->setColumnCount(13);
    m_RepairTree->setHeaderLabels({tr(" File Name"), tr("  Path"), tr(" Size (MB)"), tr("FileID"), tr("ParentID"),
                                   tr("TemporaryPath"), tr(" Modified Date"), tr(" Created Date"), tr(" Status"),
                                   tr(" Action"), tr(" Action2"), tr("Repairing status"), tr("Source Path")});
    // These columns carry ids, paths and state codes for the code to read back from a row; the
    // user sees only the file's name, path, size, dates, status and action.
    for (int column : {3, 4, 5, 10, 11, 12, 13})
        m_RepairTree->setColumnHidden(column, true);
    for (QTreeWidget* list : {static_cast<QTreeWidget*>(m_AddFileTree), static_cast<QTreeWidget*>(m_RepairTree)}) {
        list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        list->setAlternatingRowColors(true);
        list->setTextElideMode(Qt::ElideMiddle);
        list->setRootIsDecorated(false);
        list->setStyleSheet(RepairListStyleSheet());
    }
    m_RepairTree->setFont(RepairListFont());
    // Names and paths cut in the middle show whole on hover.
    for (QTreeWidget* list : {static_cast<QTreeWidget*>(m_AddFileTree), static_cast<QTreeWidget*>(m_RepairTree)})
        list->setItemDelegate(new ElidedTextTips(list));
    // Needs both lists, and follows setFont above because it copies the lists' own fonts to their
    // headers.
    SetHeaderFonts();

    // The window opens on an empty first page: with no files listed, the large button inside the
    // list is the way to add some. The casts give the braced list a single element type.
    for (QWidget* hidden : {static_cast<QWidget*>(ui.AddFileBtn), static_cast<QWidget*>(ui.RemoveBtn),
                            static_cast<QWidget*>(ui.RepairBtn), static_cast<QWidget*>(ui.ChnageLoc_Btn),
                            static_cast<QWidget*>(ui.SelectAllBtn), static_cast<QWidget*>(ui.MainString_labl),
                            static_cast<QWidget*>(ui.chnageLoc_Labl), static_cast<QWidget*>(ui.BackBtn),
                            static_cast<QWidget*>(ui.frame_2)})
        hidden->hide();
    ui.RemoveBtn->setEnabled(false);
    ui.RepairBtn->setEnabled(false);
    ui.saveBtn->setText(tr("Save Repaired Files"));
    // BuildMoreToolsAndAbout hangs its menu on this pointer, so it has to be set before that call.
    m_pMoreToolsBtn = ui.MoreToolsBtn;

    demoDlg = new DemoMsgClass(this);
    demoDlg1 = new DemoDlgClass(this);
    refeDlg = new ReferenceRepairedDlg(nullptr);
    refDlg = new ReferenceFileDlg(this, QString());
    saveDlgObj = new SaveDlgClass(this);
    // The flags are read each time the lambda is called, not once here, so a dialog that asks
    // again after a language change gets the new language.
    const RepairLanguageSource language = [] {
        RepairLanguageFlags flags;
        flags.bEnLocale = bEnLocale;
        flags.bGermanLocale = bGermanLocale;
        flags.bFrenchLocale = bFrenchLocale;
        flags.bItalian = bItalian;
        flags.bSpanish = bSpanish;
        flags.bChinese = bChinese;
        flags.bJapanese = bJapanese;
        return flags;
    };
    stopDlgObj = new StopDlg(this, RepairProgram::Video, language);
    closeApp = new CloseApplicationDlg(this, &senderObjName, RepairProgram::Video, language);
    // Escape on the exit question answers nothing, so the window stays.
    closeApp->installEventFilter(this);
    BuildMoreToolsAndAbout();
    CreateMenu();

    connect(ui.AddFileBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnAddMOVFile);
    connect(m_pAddImageBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnAddMOVFile);
    connect(ui.RepairBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnRepairMOVFiles);
    connect(ui.stopBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnStop);
    connect(ui.BackBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnBackBtnClicked);
    connect(ui.MiniMaBtn, &QPushButton::clicked, this, &VideoRepairWindow::MinimiseWin);
    connect(ui.closeBtn, &QPushButton::clicked, this, &VideoRepairWindow::CloseProcess);
    connect(ui.saveBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnClickedSaveButton);
    connect(ui.ChnageLoc_Btn, &QPushButton::clicked, this, &VideoRepairWindow::ChangeDestPath);
    connect(ui.HelpBtn, &QPushButton::clicked, this, &VideoRepairWindow::OpenHelp);
    connect(ui.AbutBtn_1, &QPushButton::clicked, this, &VideoRepairWindow::OnUpdateClicked);
    connect(ui.referenceLinkBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnClickedReferenceLinkBtn);
    connect(refDlg->RefRepairBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnRepairRefrenceFile);
    connect(refDlg->refe_CheckBox, &QCheckBox::clicked, this, &VideoRepairWindow::OnRefe_CheckBoxClicked);
    connect(ui.SelectAllBtn, &QCheckBox::clicked, this, &VideoRepairWindow::OnCheckBoxbtnClicked);
    connect(ui.Select_All, &QCheckBox::clicked, this, &VideoRepairWindow::OnSelectAllClicked);
    connect(m_AddFileTree, &QTreeWidget::itemClicked, this, &VideoRepairWindow::OnItemClicked);
    connect(m_RepairTree, &QTreeWidget::itemClicked, this, &VideoRepairWindow::OnRepairItemClicked);
    connect(m_RepairTree, &QTreeWidget::itemDoubleClicked, this, &VideoRepairWindow::OnDoubleClicked);
    connect(saveDlgObj, &SaveDlgClass::CustomLocation, this, &VideoRepairWindow::OnCustomLocation);
    connect(saveDlgObj, &SaveDlgClass::SavedMsg, this, &VideoRepairWindow::OnSavedMsg);
    // The thread object lives on the GUI thread but emits from run on its own thread. Qt compares
    // the threads at each emit, so these slots are queued to the GUI thread and may touch widgets.
    connect(&m_SavingThread, &ThreadFileSaving::ProgressValue, this, &VideoRepairWindow::OnProgressValue);
    connect(&m_SavingThread, &ThreadFileSaving::CopyFailed, this, &VideoRepairWindow::OnCopyFailed);
    connect(&m_SavingThread, &ThreadFileSaving::ProgressFinish, this, &VideoRepairWindow::OnProgressFinish);
    ConnectEngine(&m_RepairThread);
}

// Connects by signature text, so the parameter can be a plain QObject and any object with these
// signals will do. The price is that a misspelt or changed signature still compiles: connect then
// fails at run time with a warning, and the slot is never called. Change a signal and its text
// here together.
void VideoRepairWindow::ConnectEngine(const QObject* engine)
{
    // Automatic connections: a worker thread's signals arrive queued, in order.
    connect(engine, SIGNAL(WriteAVIFileStatus(bool, QString)), this, SLOT(OnWriteAVIFileStatus(bool, QString)));
    connect(engine, SIGNAL(WriteProcessingStatus(QString)), this, SLOT(OnWriteProcessingStatus(QString)));
    connect(engine, SIGNAL(disableAddReferenceBtn()), this, SLOT(OndisableAddReferenceBtn()));
    connect(engine, SIGNAL(FileNamelabel(QString)), this, SLOT(OnFileNameLabel(QString)));
    connect(engine, SIGNAL(FramesDecoded(QString, int, unsigned int, bool)), this,
            SLOT(OnFramesDecoded(QString, int, unsigned int, bool)));
    connect(engine, SIGNAL(TracksRecovered(QString, unsigned int, int, bool, bool)), this,
            SLOT(OnTracksRecovered(QString, unsigned int, int, bool, bool)));
    connect(engine, SIGNAL(WriteStatus(bool, bool, QString)), this, SLOT(OnWriteStatus(bool, bool, QString)));
    connect(engine, SIGNAL(OutputNamed(QString)), this, SLOT(OnOutputNamed(QString)));
    connect(engine, SIGNAL(ShowProgressBar()), this, SLOT(OnShowProgressBar()));
    connect(engine, SIGNAL(SetProgressBarRange(unsigned int)), this, SLOT(OnSetProgressBarRange(unsigned int)));
    connect(engine, SIGNAL(setProgressvalue(unsigned int)), this, SLOT(OnsetProgressvalue(unsigned int)));
    connect(engine, SIGNAL(ShowOverAllProgressBar()), this, SLOT(OnShowOverAllProgressBar()));
    connect(engine, SIGNAL(OverAllProgressBarMax(unsigned int)), this, SLOT(OnOverAllProgressBarMax(unsigned int)));
    connect(engine, SIGNAL(OverAllProgressValue(unsigned int, unsigned int)), this,
            SLOT(OnOverAllProgressValue(unsigned int, unsigned int)));
    connect(engine, SIGNAL(ProcessAborted()), this, SLOT(OnProcessAborted()));
    connect(engine, SIGNAL(RepairFinish()), this, SLOT(OnRepairFinish()));
}

void VideoRepairWindow::StartEngine(const QStringList& files, bool referenceMode)
{
    m_RepairThread.SetInitialSettings(files, referenceMode);
}

void VideoRepairWindow::EnableUpdateButton()
{
    ui.AbutBtn_1->setEnabled(true);
}

void VideoRepairWindow::MinimiseWin()
{
    showMinimized();
}

void VideoRepairWindow::OnAboutBtnClicked()
{
    WorkflowSeams::runModal(AbtDlg);
}

// The About entry opens AbtDlg, which BuildMoreToolsAndAbout creates, so that method must have run
// before the menu is used.
void VideoRepairWindow::CreateMenu()
{
    auto* help = new QMenu(this);
    QAction* about = help->addAction(tr("About"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &VideoRepairWindow::OnAboutBtnClicked);
    QAction* helpPage = help->addAction(tr("Help"));
    connect(helpPage, &QAction::triggered, this, &VideoRepairWindow::OpenHelp);
    ui.HelpBtn->setMenu(help);
}

// With the program in /Applications/X.app/Contents/MacOS, three steps up lead to /Applications,
// and the tools are looked for there, as in /Applications/Vuvazove.app. The old menu is deleted
// first, so that a repeated call does not leave two.
void VideoRepairWindow::BuildMoreToolsAndAbout()
{
    // The siblings lie beside this program's bundle.
    const QString siblings = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../..")).absolutePath();
    delete m_pMoreToolsMenu;
    m_pMoreToolsMenu = new QMenu(this);
    const QList<QPair<QString, QString>> tools{{tr("Photo Repair"), QStringLiteral("Rureduzid.app")},
                                               {tr("Data Recovery"), QStringLiteral("Vuvazove.app")}};
    for (const auto& tool : tools) {
        const QString bundle = siblings + QLatin1Char('/') + tool.second;
        QAction* action = m_pMoreToolsMenu->addAction(tool.first);
        // Checked only while the menu is built: a tool installed later stays greyed out until the
        // menu is built again.
        action->setEnabled(!BundleExecutable(bundle).isEmpty());
        // The path is captured by value, because the loop variable is gone by the time the entry
        // is chosen.
        connect(action, &QAction::triggered, this,
                [bundle] { LaunchBundle(bundle, {QStringLiteral(SUITE_START_MARKER)}); });
    }
    m_pMoreToolsBtn->setMenu(m_pMoreToolsMenu);
    AbtDlg = new AboutDlg(this);
}

// Opens the help page that fits the current step. Several flags can be set at once and the first
// match wins: with bAdd_Video_Files and bRepairMOVFile both set, add.html opens. With none set it
// is home.html.
void VideoRepairWindow::OpenHelp()
{
    QString page = QStringLiteral("home");
    if (bAdd_Video_Files)
        page = QStringLiteral("add");
    else if (bAdvancedRepair)
        page = QStringLiteral("advance");
    else if (bSave && !bHomePage)
        page = QStringLiteral("save");
    else if (bRepairMOVFile)
        page = QStringLiteral("repair");
    const QString file =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/Help/") + page + QStringLiteral(".html");
    // Help that shows nothing must say why: the person pressed it and waits.
    QString failure;
    if (!QFileInfo(file).isFile())
        failure = tr("The help pages are not installed.");
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())))
        failure = tr("The help page could not be opened: no program to show it was found.");
    if (!failure.isEmpty())
        ShowNotice(failure);
}

// One dialog serves all notices, so font and text are set afresh each time and nothing of the
// previous notice remains.
void VideoRepairWindow::ShowNotice(const QString& text)
{
    demoDlg1->label_2->clear();
    demoDlg1->label_2->setFont(QFont(QStringLiteral("Helvetica neue Medium"), 13));
    demoDlg1->label_2->setText(text);
    WorkflowSeams::runModal(demoDlg1);
}

void VideoRepairWindow::OnUpdateClicked()
{
    // No update source is known to this build: nothing is contacted, and the
    // notice says so rather than claiming that no update exists.
    ShowNotice(tr("Checking for updates is not available in this build."));
}

// The check on m_RepairTree matters because events can reach the window before OnInit has built
// the list. Events of every type go on to QWidget at the end.
void VideoRepairWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_RepairTree) {
        ui.retranslateUi(this);
        // retranslateUi gives this button no text, so it would otherwise keep the old language.
        ui.saveBtn->setText(tr("Save Repaired Files"));
        SetHeaderFonts();
        if (bRepairMOVFile && ui.frame_2->isVisible() && !bProcessRunning) {
            ui.stringLabl->setText(tr("Repair Process Completed"));
        }
        // The status texts follow the untranslated codes of the hidden columns.
        for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = m_RepairTree->topLevelItem(i);
            // Tested first, so an aborted row reads as aborted whatever its repairing code says. A
            // row with neither an abort nor a 0 or 1 keeps the text it has.
            if (row->text(ColState) == QLatin1String("-1"))
                row->setText(ColStatus, tr("Aborted"));
            else if (row->text(ColRepairing) == QLatin1String("1"))
                row->setText(ColStatus, ResultText(row));
            else if (row->text(ColRepairing) == QLatin1String("0"))
                row->setText(ColStatus, tr("Awaiting Action"));
        }
        // The new language's texts differ in width, so the columns are fitted after all rows are
        // rewritten.
        FitRepairColumns();
    }
    QWidget::changeEvent(event);
}

// For other languages each header takes its list's own font, which also undoes the smaller size
// after a change away from Spanish.
void VideoRepairWindow::SetHeaderFonts()
{
    // The Spanish labels are the longest: 11 against the lists' 12 and 13,
    // the repair list's in pixels as its rows.
    QFont addHeader(QStringLiteral("Helvetica neue Medium"), 11);
    QFont repairHeader = RepairListFont();
    repairHeader.setPixelSize(11);
    m_AddFileTree->header()->setFont(bSpanish ? addHeader : m_AddFileTree->font());
    m_RepairTree->header()->setFont(bSpanish ? repairHeader : m_RepairTree->font());
}

// Gives null for an index outside the list, as topLevelItem does, so callers must check before
// using the row.
QTreeWidgetItem* VideoRepairWindow::RowAt(int index) const
{
    return m_RepairTree->topLevelItem(index);
}

// The colour is text that QColor understands, a name or a form such as #2f80d1. Without plainFont
// the cell keeps the font it had, bold or not.
void VideoRepairWindow::SetStatus(QTreeWidgetItem* row, const QString& text, const char* colour, bool plainFont)
{
    row->setData(ColStatus, Qt::ForegroundRole, QColor(QLatin1String(colour)));
    if (plainFont)
        row->setFont(ColStatus, RepairListFont());
    row->setText(ColStatus, text);
}

// Rewrites the look of one row's button and remembers that entry in m_CurrentRowButton. An index
// outside the list is ignored and leaves the remembered entry as it was: with three buttons, 0 to
// 2 work and 3 returns at once.
void VideoRepairWindow::StyleRowButton(int index, const QString& text, const QColor& colour, bool show)
{
    if (index < 0 || index >= m_RowButtonList.size())
        return;
    m_CurrentRowButton = m_RowButtonList.at(index);
    CustomButton* button = m_CurrentRowButton.button;
    WorkflowDialog::SetButtonTextColour(button, colour);
    // Font, style and text are set before RowButtonWidth is asked, as the width is meant to fit
    // the finished text.
    button->setFont(RepairListFont(true));
    button->setStyleSheet(QStringLiteral("text-align:left;"));
    button->setText(text);
    // As wide as its text, so that the whole button lies in its column.
    button->setFixedWidth(RowButtonWidth(button));
    button->setVisible(show);
}

// Unlike StyleRowButton it keeps the button's text and width, and it always shows and enables the
// button.
void VideoRepairWindow::ColourRowButton(int index, const QColor& colour)
{
    if (index < 0 || index >= m_RowButtonList.size())
        return;
    m_CurrentRowButton = m_RowButtonList.at(index);
    CustomButton* button = m_CurrentRowButton.button;
    WorkflowDialog::SetButtonTextColour(button, colour);
    button->setFont(RepairListFont(true));
    button->show();
    button->setEnabled(true);
}

// Sets a select-all box from the check marks in a list. Of four rows with one unchecked, the count
// is 1, neither 0 nor 4, so the box becomes partially checked. With no rows the first test already
// holds and the box is checked. Setting the state in code does not emit clicked, so the select-all
// slots connected in OnInit do not run and change the rows in turn.
void VideoRepairWindow::SetRecount(QCheckBox* box, QTreeWidget* tree) const
{
    const int n = tree->topLevelItemCount();
    int unchecked = 0;
    for (int i = 0; i < n; ++i)
        if (tree->topLevelItem(i)->checkState(0) == Qt::Unchecked)
            ++unchecked;
    box->setTristate(true);
    if (unchecked == 0)
        box->setCheckState(Qt::Checked);
    else if (unchecked == n)
        box->setCheckState(Qt::Unchecked);
    else
        box->setCheckState(Qt::PartiallyChecked);
}

// Counts a row only when its repairing code is exactly 0, the code changeEvent shows as Awaiting
// Action; an empty code does not count. The search ends at the first match, and an empty list
// gives false.
bool VideoRepairWindow::HasFailedRow() const
{
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i)
        if (m_RepairTree->topLevelItem(i)->text(ColRepairing) == QLatin1String("0"))
            return true;
    return false;
}
