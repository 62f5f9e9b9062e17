/*
 * Builds the main window of the photo repair and wires it to its worker thread, its dialogs and
 * the saving of results. The window holds two frames, a home screen for choosing files and a
 * repair screen for progress, preview and saving; ShowHomeScreen swaps to the first. The
 * constructor works in a fixed order: replaceable functions, dialogs, save machinery, screens,
 * looks, geometry, menu, worker signals, texts. The worker's signals bring status, notes and
 * results back to the rows kept in m_inputRows. Language flags and a few shared pointers live in
 * the application object.
 */
#include "photorepair/workflow/BrowseRepair.h"

#include "common/dialogs/CloseApplicationDlg.h"
#include "common/dialogs/StopDlg.h"
#include "photorepair/results/DialogSaveQuestions.h"
#include "photorepair/results/MessageBox.h"
#include "photorepair/results/RepairedSave.h"
#include "photorepair/results/SaveDialogFrame.h"
#include "photorepair/results/SavingFinishDlg.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/AdvancedRepairDlg.h"
#include "photorepair/workflow/DrgDrp.h"
#include "photorepair/workflow/ReferenceFileDlg.h"
#include "photorepair/workflow/RepairDialogs.h"
#include "photorepair/workflow/RepairStatus.h"
#include "platform/desktop/QuitShortcut.h"
#include "platform/desktop/TextFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopWidget>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QTranslator>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

// There are no layouts in this window, so each widget carries an explicit rectangle. Many callers
// pass an empty QRect() as a placeholder, to be replaced once the screens are built.
QPushButton* Button(QWidget* parent, const char* name, const QRect& rect)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    return button;
}

QFont TitleFont()
{
    QFont font(QStringLiteral("Helvetica neue Medium"));
    font.setPointSize(14);
    return font;
}

// The same as Button for any widget type whose constructor takes a parent. The parent owns the
// result, so the pointers kept in members need no delete.
template <typename W>
W* Widget(QWidget* parent, const char* name, const QRect& rect)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

} // namespace

// Whole kibibytes, to the nearest, as every size of the suite is rounded.
QString GetSizeOfItem(qint64 bytes)
{
    // Adding half a kibibyte before the integer division rounds to the nearest: 1535 bytes give
    // 2047 / 1024 = 1, and 1536 give 2048 / 1024 = 2. Fewer than 512 bytes come out as "0".
    return QString::number((bytes + 512) / 1024);
}

// The order of the steps matters: later ones use widgets, dialogs and functions that earlier ones
// set. The worker object is made in the initialiser list, and its signals are connected near the
// end, when the widgets their slots update exist.
BrowseRepair::BrowseRepair(ZuderazTalwickApp& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_thread(std::make_unique<QRepairThread>(app))
{
    setObjectName(QStringLiteral("BrowseRepairObj"));
    setFixedSize(849, 598);
    // The window draws its own title strip with close and minimise buttons.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowIcon(QIcon(QStringLiteral(":/res/img_Product.png")));
    const QRect desktop = QApplication::desktop()->geometry();
    // The fixed size above has to be set first, because width() and height() are used here. On a
    // desktop of 1920 by 1080 the window goes to (1920 - 849) / 2 = 535 and (1080 - 598) / 2 =
    // 241.
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    // The dialogs, the URL opener, the process start and the file choosers are held as functions,
    // so they can be replaced without touching the code that calls them. Whatever replaces
    // m_runModal should block until the dialog has ended, as exec() does, since one caller below
    // passes a dialog that lives on the stack.
    m_runModal = [](QDialog* dialog) { dialog->exec(); };
    m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_startDetached = [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    };
    m_chooseFiles = [](QWidget* parent) {
        // A cancelled dialog returns an empty list. The filter spells each extension in capitals
        // and in small letters, so a new format needs both entries.
        return QFileDialog::getOpenFileNames(
            parent, tr("Select one or more files to open"), QDir::homePath(),
            QStringLiteral("Images (*.jpg *.jpeg *.JPEG *.JPG *.NRW *.nrw *.cr2 *.CR2 *.CR3 *.cr3 *.ARW *.arw "
                           "*.DNG *.dng *.ERF *.erf *.MRW *.mrw *.NEF *.nef *.ORF *.orf *.PEF *.pef *.RW2 *.rw2 "
                           "*.SR2 *.sr2 *.SRF *.srf *.RAF *.raf *.TIFF *.tiff *.TIF *.tif *.CRW *.crw *.HEIC "
                           "*.heic)"));
    };
    // The path handed in is ignored; the filter comes from the mode the sample dialog has at the
    // moment of the call. That dialog is created further down, which is fine as long as this
    // function is not called before then.
    m_chooseSample = [this](QWidget* parent, const QString&) {
        return QFileDialog::getOpenFileName(parent, tr("Add File"), QStringLiteral("/home"),
                                            ReferenceFileDlg::FilterOf(m_pReferenceFileDlg->CurrentMode()));
    };
    // The close dialog below is given the address of this string, so it is emptied before that
    // dialog can be used.
    m_app.m_CloseButtonName.clear();
    // The shortcut takes the same close() path as the close buttons of the two title strips.
    AddQuitShortcut(this, [this] { close(); });

    // A function and not a copy of the flags, so whoever calls it gets the language as it is then,
    // even after a change.
    const RepairLanguageSource language = [this] { return PhotoLanguage(m_app); };
    // The plain pointers from here to m_MessageBox are dialogs given this window as parent, while
    // the sample dialog gets no parent and is owned by a unique_ptr.
    stopDlgObj = new StopDlg(this, RepairProgram::Photo, language);
    CompletionMsgObj = new CompletionMsg(this, m_app);
    m_pBackDlg = new BackApplicationDlg(this, m_app);
    m_pCloseDlg = new CloseApplicationDlg(this, &m_app.m_CloseButtonName, RepairProgram::Photo, language);
    m_MessageBox = new MessageBox(this, m_app);
    m_pReferenceFileDlg = std::make_unique<ReferenceFileDlg>(m_app, [this](QWidget* parent, const QString&) {
        // The row is looked up when the chooser opens, not when this function is made. value()
        // gives null for an id that is not in the map, and the path is then passed as an empty
        // string.
        QTreeWidgetItem* row = m_inputRows.value(m_app.m_nRefRowId);
        return m_chooseSample(parent, row ? row->text(2) : QString());
    });
    connect(m_pReferenceFileDlg->RefRepairBtn, &QPushButton::clicked, this, &BrowseRepair::ReferenceRepairProcess);
    connect(m_pReferenceFileDlg->refe_CheckBox, &QCheckBox::clicked, this, &BrowseRepair::OnRefe_CheckBoxClicked);
    // The stop dialog only asks; its OkBtn_2 leads to OnStopProcess and its OkBtn to OnRunProcess.
    connect(stopDlgObj->ui.OkBtn_2, &QPushButton::clicked, this, &BrowseRepair::OnStopProcess);
    connect(stopDlgObj->ui.OkBtn, &QPushButton::clicked, this, &BrowseRepair::OnRunProcess);

    m_saveQuestions = std::make_unique<DialogSaveQuestions>([this](QDialog* dialog) { m_runModal(dialog); });
    // The application object borrows this pointer, and the destructor takes it back. The function
    // inside reads m_runModal at each call, so a later replacement applies here too.
    m_app.m_pSaveQuestions = m_saveQuestions.get();
    RepairedSave::Seams seams;
    // m_chooseFolder is tested at the time of the call: if it is set it decides, otherwise the
    // system's folder dialog opens, which returns an empty string when cancelled.
    seams.chooseFolder = [this](QWidget* parent) {
        return m_chooseFolder ? m_chooseFolder(parent)
                              : QFileDialog::getExistingDirectory(parent, RepairedSave::tr("Select Folder"),
                                                                  QDir::homePath(), QFileDialog::ShowDirsOnly);
    };
    seams.showFinished = [this](QWidget* parent, const QString& path, const QString& damageNotes) {
        SavingFinishDlg dialog(parent, m_app, path, damageNotes);
        m_runModal(&dialog);
    };
    // Only a photo with something mended is saved (IsSaveable).
    seams.damageLeft = [](const QTreeWidgetItem* row) {
        // The outcome is read from the item data of column 0. The two rebuilt-but-damaged outcomes
        // are told apart, and whatever else is stored counts as no damage left.
        switch (row->data(0, RepairRole::Outcome).toInt()) {
        case RepairOutcome::RebuiltDataDamaged:
            return DamageLeft::PictureData;
        case RepairOutcome::RebuiltTablesDamaged:
            return DamageLeft::Tables;
        default:
            return DamageLeft::None;
        }
    };
    seams.unrepaired = [this] { return UnrepairedNames(); };
    m_save = std::make_unique<RepairedSave>(m_app, this, m_MessageBox, seams);

    // Both screens have to exist before DressButtons, which styles widgets of the two together,
    // and before the geometry calls, which give places to widgets made with an empty rectangle.
    BuildHomeScreen();
    BuildRepairScreen();
    DressButtons();
    FillGeometry(0);
    SetFixedSizeWidget();
    // After the screens have their sizes: a menu bar measures its entries against its parent's width.
    CreateMenu();
    SetMenuItem();

    QRepairThread* worker = m_thread.get();
    connect(worker, &QRepairThread::ShowProgressLabel, this, &BrowseRepair::OnShowProgresslabel);
    connect(worker, &QRepairThread::SetFileProgressvalue, this, &BrowseRepair::OnSetFileProgressvalue);
    connect(worker, &QRepairThread::RowStatus, this, &BrowseRepair::OnRowStatus);
    // Naming this window as the context makes Qt run the function in the window's thread when the
    // signal comes from another one, so touching the item is allowed. A row number no longer in
    // the map is skipped. The note is also kept in the item's data, where it can be read back
    // later.
    connect(worker, &QRepairThread::RowNote, this, [this](int row, const QString& note) {
        if (QTreeWidgetItem* item = m_inputRows.value(row)) {
            item->setData(0, RepairRole::Why, note);
            SetRowNote(item, note);
        }
    });
    connect(worker, &QRepairThread::ResultRow, this, &BrowseRepair::OnResultRow);
    connect(worker, &QRepairThread::RunEnded, this, &BrowseRepair::OnRunEnded);
    // The texts come last of the set-up, once all widgets they belong to exist, and then the home
    // screen is shown.
    RetranslateUi();
    ShowHomeScreen();
}

BrowseRepair::~BrowseRepair()
{
    // Has to come first: the worker may still be running and signalling, while the window and its
    // members are about to go.
    StopAndWaitForWorker();
    // The pointer is cleared only if it is still the one this window set, so another owner's entry
    // in the application object stays untouched.
    if (m_app.m_pSaveQuestions == m_saveQuestions.get())
        m_app.m_pSaveQuestions = nullptr;
}

// Serves both screens and hands the new widgets back through the pointer arguments. It tells the
// screens apart by comparing with frame, so frame has to be set before the first call; the home
// screen's widgets get other object names than the repair screen's.
void BrowseRepair::BuildTitleStrip(QFrame* screen, QLabel** strip, QLabel** title, QPushButton** close,
                                   QPushButton** minimise)
{
    const bool home = screen == frame;
    *strip = Widget<QLabel>(screen, home ? "TopLabel" : "topLabel_2", QRect());
    (*strip)->setAutoFillBackground(true);
    (*strip)->setScaledContents(true);
    (*strip)->setPixmap(QPixmap(QStringLiteral(":/res/top strips.png")));
    // Presses on the strip reach the window, which drags itself by them.
    (*strip)->setAttribute(Qt::WA_TransparentForMouseEvents);
    *title = Widget<QLabel>(screen, home ? "label" : "label_4", QRect());
    (*title)->setAttribute(Qt::WA_TransparentForMouseEvents);
    (*title)->setStyleSheet(QStringLiteral("background-color: transparent;"));
    (*title)->setFont(TitleFont());
    (*title)->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    *close = Button(screen, home ? "closeBtn_2" : "closeBtn", QRect());
    *minimise = Button(screen, home ? "MiniMaBtn_2" : "MiniMaBtn", QRect());
    connect(*close, &QPushButton::clicked, this, &QWidget::close);
    connect(*minimise, &QPushButton::clicked, this, &BrowseRepair::MinimiseWin);
}

// Makes the widgets of the first screen and connects them, with most rectangles left empty. The
// frame comes first, since it is the parent of nearly everything here and BuildTitleStrip compares
// against it.
void BrowseRepair::BuildHomeScreen()
{
    frame = Widget<QFrame>(this, "frame", QRect());
    frame->setAutoFillBackground(true);
    frame->setFrameShape(QFrame::NoFrame);
    label_ProcFileName = Widget<QLabel>(frame, "label_ProcFileName", QRect());
    image_label = Widget<QLabel>(frame, "image_label", QRect());
    image_label->setPixmap(QPixmap(QStringLiteral(":/res/Product Name.png")));
    Add_FilesmainString = Widget<QLabel>(frame, "Add_FilesmainString", QRect());
    Add_FilesmainString->hide();
    AddFilesBtn = Button(frame, "AddFilesBtn", QRect());
    RemovFileBtn = Button(frame, "RemovFileBtn", QRect());
    StartRepairFilesBtn = Button(frame, "StartRepairFilesBtn", QRect());
    BuildTitleStrip(frame, &TopLabel, &label, &closeBtn_2, &MiniMaBtn_2);
    // Puts the strip picture beneath all other children of the frame, so it cannot cover the title
    // or the buttons placed over it.
    TopLabel->lower();
    UpdateBtn = Button(frame, "UpdateBtn", QRect());
    checkBox1 = Widget<QCheckBox>(frame, "checkBox1", QRect());
    label_2 = Widget<QLabel>(frame, "label_2", QRect());
    HelpBtn = Button(frame, "HelpBtn", QRect());

    // The drag widget covers the whole list, 800 by 250 from its corner, and carries the large add
    // button. Hiding that one widget therefore uncovers the list and removes the button together.
    m_treeFileList = new DrgDrp(frame);
    m_treeFileList->setObjectName(QStringLiteral("m_treeFileList"));
    m_treeFileList->setGeometry(25, 240, 800, 250);
    m_treeFileList->setFocusPolicy(Qt::NoFocus);
    m_treeFileList->setHeaderHidden(true);
    m_treeFileList->m_pDragWidget->setGeometry(0, 0, 800, 250);
    m_AddFilesImageButton = Button(m_treeFileList->m_pDragWidget, "m_AddFilesImageButton", QRect(319, 75, 141, 141));
    m_AddFilesImageButton->setFlat(true);
    // Paths announced by the list come in through this signal, while both add buttons below go
    // through AddFilesProcess.
    connect(m_treeFileList, &DrgDrp::setPath, this, &BrowseRepair::SetItemInTreeWidget);

    m_MoreToolsButton = Button(frame, "m_MoreToolsButton", QRect());
    CreateMoreToolsMenu();
    // The first flag wins: with it set the help button is hidden and no language menu bar is made,
    // even if bLanguageMenu is set as well.
    if (m_app.bRavelindLanguage)
        HelpBtn->hide();
    else if (m_app.bLanguageMenu)
        CreateMenuBar();
    connect(m_AddFilesImageButton, &QPushButton::clicked, this, &BrowseRepair::AddFilesProcess);
    connect(AddFilesBtn, &QPushButton::clicked, this, &BrowseRepair::AddFilesProcess);
    connect(RemovFileBtn, &QPushButton::clicked, this, &BrowseRepair::OnRemoveFiles);
    connect(StartRepairFilesBtn, &QPushButton::clicked, this, &BrowseRepair::OnSaveWindow);
    // clicked fires when the person uses the box and not when code calls setChecked(), so updating
    // the box from code does not run the slot.
    connect(checkBox1, &QCheckBox::clicked, this, &BrowseRepair::OnCheckBoxbtnClicked);
    connect(m_treeFileList, &QTreeWidget::itemClicked, this, &BrowseRepair::OnRepairItemClicked);
}

// Makes the widgets of the second screen: the result tree, the preview area, the progress widgets
// and the buttons for stopping, saving and going back.
void BrowseRepair::BuildRepairScreen()
{
    frame2 = Widget<QFrame>(this, "frame2", QRect());
    frame2->setAutoFillBackground(true);
    frame2->setFrameShape(QFrame::StyledPanel);
    frame2->setFrameShadow(QFrame::Raised);
    BuildTitleStrip(frame2, &topLabel_2, &label_4, &closeBtn, &MiniMaBtn);
    topLabel_2->lower();
    label_3 = Widget<QLabel>(frame2, "label_3", QRect());
    QFont heading(QStringLiteral("Helvetica Neue"), 13);
    heading.setBold(true);
    label_3->setFont(heading);
    m_treeRepairList = Widget<QTreeWidget>(frame2, "m_treeRepairList", QRect(20, 172, 395, 350));
    m_treeRepairList->setColumnCount(7);
    // Seven columns exist but 0, 1 and 3 are shown; the hidden ones can still hold text for a row.
    // The shown widths add up to 150 + 140 + 70 = 360 of the tree's 395, which leaves room for a
    // scroll bar.
    for (int hidden : {2, 4, 5, 6})
        m_treeRepairList->setColumnHidden(hidden, true);
    m_treeRepairList->setColumnWidth(0, 150);
    m_treeRepairList->setColumnWidth(1, 140);
    m_treeRepairList->setColumnWidth(3, 70);
    connect(m_treeRepairList, &QTreeWidget::itemClicked, this, &BrowseRepair::OnItemClicked);
    // Lets this window see the tree's events, such as key presses, before the tree handles them.
    m_treeRepairList->installEventFilter(this);

    graphicsView = Widget<QGraphicsView>(frame2, "graphicsView", QRect());
    graphicsView->setFrameShadow(QFrame::Plain);
    graphicsView->setLineWidth(0);
    graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView->hide();
    Preview_Label = Widget<QLabel>(frame2, "Preview_Label", QRect());
    Preview_Label->setAlignment(Qt::AlignCenter);
    Preview_Label->setFrameShape(QFrame::StyledPanel);
    Preview_Label->setFrameShadow(QFrame::Plain);
    Preview_Label->setLineWidth(0);
    progressBar_2 = Widget<QProgressBar>(frame2, "progressBar_2", QRect());
    progressBar_2->setTextVisible(false);
    label_RepairFileName = Widget<QLabel>(frame2, "label_RepairFileName", QRect());
    Percnt_Label = Widget<QLabel>(frame2, "Percnt_Label", QRect());
    StopRepairProcessBtn_2 = Button(frame2, "StopRepairProcessBtn_2", QRect());
    SaveRepairBtn_2 = Button(frame2, "SaveRepairBtn_2", QRect());
    UpdateBtn_2 = Button(frame2, "UpdateBtn_2", QRect());
    checkBox1_2 = Widget<QCheckBox>(frame2, "checkBox1_2", QRect());
    BackBtn_2 = Button(frame2, "BackBtn_2", QRect());
    QFont caption(QStringLiteral("Helvetica Neue"));
    ShowLabl = Widget<QLabel>(frame2, "ShowLabl", QRect());
    ShowLabl->setFont(caption);
    SelectAll_labl = Widget<QLabel>(frame2, "SelectAll_labl", QRect());
    SelectAll_labl->setFont(caption);
    checkBox3 = Widget<QCheckBox>(frame2, "checkBox3", QRect());
    // Checked before the connection to toggled is made further down. That signal also fires on
    // setChecked(), so in the other order the slot would run while the screen is still being
    // built.
    checkBox3->setChecked(true);
    label_5 = Widget<QLabel>(frame2, "label_5", QRect());
    label_5->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    label_5->setWordWrap(true);
    HelpBtn_1 = Button(frame2, "HelpBtn_1", QRect());
    if (m_app.bRavelindLanguage)
        HelpBtn_1->hide();
    connect(StopRepairProcessBtn_2, &QPushButton::clicked, this, &BrowseRepair::StopProcess);
    connect(BackBtn_2, &QPushButton::clicked, this, &BrowseRepair::OnClickedBackBtn);
    connect(SaveRepairBtn_2, &QPushButton::clicked, this, &BrowseRepair::SaveImage);
    connect(checkBox3, &QCheckBox::toggled, this, &BrowseRepair::OnThumbnailHideChkBox);
    connect(checkBox1_2, &QCheckBox::clicked, this, &BrowseRepair::OnSaveCheckBoxbtnClicked);
}

// Pictures and colours of the buttons; texts come with the language.
void BrowseRepair::DressButtons()
{
    const QString box = QStringLiteral(
        "QCheckBox::indicator:checked {image: url(:/res/img_SelectCheckBox.png);}"
        "QCheckBox::indicator:unchecked {image: url(:/res/img_UnSelectCheckBox.png);}"
        "QCheckBox::indicator:indeterminate {image: url(:/res/img_PartiallyCheckBox.png);}");
    for (QCheckBox* check : {checkBox1, checkBox1_2, checkBox3})
        check->setStyleSheet(box);
    // The tree needs its own sheet, because a QCheckBox selector does not reach the check boxes
    // drawn inside its rows. The three pictures are the same as above.
    m_treeRepairList->setStyleSheet(QStringLiteral(
        "QTreeView::indicator:checked {image: url(:/res/img_SelectCheckBox.png);}"
        "QTreeView::indicator:unchecked {image: url(:/res/img_UnSelectCheckBox.png);}"
        "QTreeView::indicator:indeterminate {image: url(:/res/img_PartiallyCheckBox.png);}"));
    progressBar_2->setStyleSheet(QStringLiteral(
        "QProgressBar:horizontal {border: 1px solid gray;border-radius: 2px;background: white;padding: 0px;}"
        "QProgressBar::chunk:horizontal {background: qlineargradient(x1: 0, y1: 0.5, x2: 1, y2: 0.5, "
        "stop: 0 green);}"));
    for (QPushButton* update : {UpdateBtn, UpdateBtn_2})
        update->setStyleSheet(QStringLiteral(
            "QPushButton:enabled {border-image: url(:/res/update 2.png);}QPushButton:disabled {border-image: "
            "url(:/res/updateDisable.png)}QPushButton:pressed {border-image: url(:/res/update 3.png)}"));
    for (QPushButton* help : {HelpBtn, HelpBtn_1})
        help->setStyleSheet(QStringLiteral("QPushButton:enabled {border-image: url(:/res/Help 1.png);}"
                                           "QPushButton:pressed {border-image: url(:/res/Help 3.png);}"));
    AddFilesBtn->setStyleSheet(QStringLiteral("QPushButton{min-height: 20px;min-width: 20px; border-image: "
                                              "url(:/res/Add -1.png)}QPushButton:pressed { border-image: "
                                              "url(:/res/Add -2.png);}"));
    SaveRepairBtn_2->setStyleSheet(QStringLiteral(
        "QPushButton:enabled {border-image: url(:/res/save repaired file_n.png);}QPushButton:pressed "
        "{border-image: url(:/res/save repaired file.png);}QPushButton:disabled {border-image: url(:/res/save "
        "repaired fileD.png);}"));
    StopRepairProcessBtn_2->setStyleSheet(QStringLiteral("QPushButton:enabled {border-image: url(:/res/stop.png);}"));
    StartRepairFilesBtn->setStyleSheet(QStringLiteral(
        "QPushButton:enabled {border-image: url(:/res/Preview-Normal.png);}QPushButton:hover {border-image: "
        "url(:/res/Preview-hot.png);}QPushButton:pressed {border-image: url(:/res/Preview-press.png);}"
        "QPushButton:disabled {border-image: url(:/res/Preview-Disable.png);}"));
    // The selector names the object, so this style stops applying if the button's object name is
    // changed.
    BackBtn_2->setStyleSheet(QStringLiteral("QPushButton#BackBtn_2{ \nimage: url(:/res/left 2.png);\nborder: none;\n}\n"));
    for (QPushButton* close : {closeBtn, closeBtn_2})
        close->setStyleSheet(QStringLiteral(
            "QPushButton:enabled {border-image: url(:/res/img_Close.png);}QPushButton:hover {border-image: "
            "url(:/res/img_CloseHover.png);}QPushButton:pressed {border-image: url(:/res/img_ClosePressed.png);}"));
    for (QPushButton* minimise : {MiniMaBtn, MiniMaBtn_2})
        minimise->setStyleSheet(QStringLiteral(
            "QPushButton{min-height: 12px;min-width: 12px; border-image: url(:/res/mimimize.png)}"
            "QPushButton:hover { border-image: url(:/res/Minimize-S.png)}QPushButton:pressed { border-image: "
            "url(:/res/Minimize-Press.png);}"));
    // Only the text colour is set in this palette, so the buttons keep inheriting their other
    // colours.
    QPalette white;
    white.setBrush(QPalette::ButtonText, Qt::white);
    for (QPushButton* button : {SaveRepairBtn_2, StopRepairProcessBtn_2, StartRepairFilesBtn})
        button->setPalette(white);
    for (QPushButton* button : {AddFilesBtn, SaveRepairBtn_2, StartRepairFilesBtn})
        button->setFont(TitleFont());
    // The casts give the list one common element type, which the loop needs. Each palette starts
    // from the screen's own, so nothing but the background colour changes.
    for (QWidget* screen : {static_cast<QWidget*>(frame), static_cast<QWidget*>(frame2),
                            static_cast<QWidget*>(m_treeFileList->m_pDragWidget)}) {
        QPalette palette = screen->palette();
        palette.setBrush(screen->backgroundRole(), Qt::white);
        screen->setPalette(palette);
    }
    m_treeFileList->m_pDragWidget->setFrameShadow(QFrame::Sunken);
    SetAddFilesPicture();
}

// Dresses the large add button for the interface language. The first set flag, English before the
// others, supplies the two-letter ending of the picture names, and the function returns after that
// one match.
void BrowseRepair::SetAddFilesPicture()
{
    m_AddFilesImageButton->setText(tr("Add File"));
    const std::pair<bool, const char*> flags[] = {
        {m_app.bEnLocale, "EN"}, {m_app.bGermanLocale, "GR"}, {m_app.bFrenchLocale, "FR"}, {m_app.bItalian, "IT"},
        {m_app.bSpanish, "ES"},  {m_app.bChinese, "CN"},      {m_app.bJapanese, "JA"}};
    for (const auto& flag : flags) {
        if (!flag.first)
            continue;
        const QString code = QLatin1String(flag.second);
        // Joins prefix, name, language ending and extension: "Add file hot" with "EN" becomes
        // ":/res/Add file hotEN.png". The names are used as they stand, so their uneven spacing
        // has to match the resource files.
        const auto face = [&code](const char* name) { return QStringLiteral(":/res/") + name + code + ".png"; };
        m_AddFilesImageButton->setStyleSheet(
            QStringLiteral("QPushButton:enabled {border-image: url(%1);}QPushButton:hover { border-image: url(%2);}"
                           "QPushButton:pressed {border-image: url(%3)}"
                           "QPushButton{padding-top: 64px; color: #2f7fd8; font-size: 13pt;}")
                .arg(face("Add file"), face("Add file hot"), face("Add filepress")));
        // The name under the plus is never cut: the picture widens about its centre.
        const int before = m_AddFilesImageButton->width();
        // Runs after the text and the style sheet are set, as these decide the words and the font
        // size. The button then moves left by half of what it gained: from 141 to 161 wide, that
        // is (161 - 141) / 2 = 10 pixels.
        FitWidthToText(m_AddFilesImageButton);
        m_AddFilesImageButton->move(m_AddFilesImageButton->x() - (m_AddFilesImageButton->width() - before) / 2,
                                    m_AddFilesImageButton->y());
        return;
    }
    // Reached with no language flag set: the pictures go and a plain button with its text remains.
    m_AddFilesImageButton->setStyleSheet(QString());
}

// Brings the home screen forward and sets its widgets by two separate conditions: whether the list
// has been opened for use, and whether it holds rows now.
void BrowseRepair::ShowHomeScreen()
{
    frame2->hide();
    frame->show();
    // Until the first photos come the list shows only the add-files picture;
    // from then on the Add button, the Select All box and Repair.
    const bool rows = m_treeFileList->topLevelItemCount() > 0;
    if (rows) {
        // Dates whole; the path as far as the list's width allows.
        for (int column : {7, 8})
            FitColumnToRows(m_treeFileList, column);
        FitColumnToRows(m_treeFileList, 1, ColumnRoom::TreeWidth);
    }
    // bFileListReady is not the same as having rows. With the flag set and the list empty, the
    // add-files picture stays hidden and the Add button shows, but Repair and Select All are
    // hidden.
    m_treeFileList->m_pDragWidget->setVisible(!bFileListReady);
    AddFilesBtn->setVisible(bFileListReady);
    RemovFileBtn->hide();
    for (QWidget* widget : {static_cast<QWidget*>(StartRepairFilesBtn), static_cast<QWidget*>(checkBox1),
                            static_cast<QWidget*>(label_2)}) {
        // Disabled as well as hidden, so a button without rows to work on cannot be triggered by
        // other means.
        widget->setVisible(rows);
        widget->setEnabled(rows);
    }
    // Called without an item to bring the row-dependent widgets up to date when nothing was
    // clicked, so the slot has to accept a null item.
    OnRepairItemClicked(nullptr, 0);
}
