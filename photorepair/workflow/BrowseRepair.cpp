#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/dialogs/CloseApplicationDlg.h"
#include "photorepair/dialogs/StopDlg.h"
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

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QTranslator>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QRect& rect)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    return button;
}

template <typename W>
W* Widget(QWidget* parent, const char* name, const QRect& rect)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

} // namespace

QString GetSizeOfItem(qint64 bytes)
{
    return QString::number(bytes / 1024);
}

BrowseRepair::BrowseRepair(ZuderazTalwickApp& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_thread(std::make_unique<QRepairThread>(app))
{
    setObjectName(QStringLiteral("BrowseRepairObj"));
    setFixedSize(880, 560);
    m_runModal = [](QDialog* dialog) { dialog->exec(); };
    m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_startDetached = [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    };
    m_chooseFiles = [](QWidget* parent) {
        return QFileDialog::getOpenFileNames(
            parent, tr("Select one or more files to open"), QDir::homePath(),
            QStringLiteral("Images (*.jpg *.jpeg *.JPEG *.JPG *.NRW *.nrw *.cr2 *.CR2 *.CR3 *.cr3 *.ARW *.arw "
                           "*.DNG *.dng *.ERF *.erf *.MRW *.mrw *.NEF *.nef *.ORF *.orf *.PEF *.pef *.RW2 *.rw2 "
                           "*.SR2 *.sr2 *.SRF *.srf *.RAF *.raf *.TIFF *.tiff *.TIF *.tif *.CRW *.crw *.HEIC "
                           "*.heic)"));
    };
    m_chooseSample = [this](QWidget* parent, const QString&) {
        return QFileDialog::getOpenFileName(parent, tr("Add File"), QStringLiteral("/home"),
                                            ReferenceFileDlg::FilterOf(m_pReferenceFileDlg->CurrentMode()));
    };
    m_app.m_CloseButtonName.clear();

    const RepairLanguageSource language = [this] { return PhotoLanguage(m_app); };
    stopDlgObj = new StopDlg(this, RepairProgram::Photo, language);
    CompletionMsgObj = new CompletionMsg(this, m_app);
    m_pBackDlg = new BackApplicationDlg(this, m_app);
    m_pCloseDlg = new CloseApplicationDlg(this, &m_app.m_CloseButtonName, RepairProgram::Photo, language);
    m_MessageBox = new MessageBox(this, m_app);
    m_pReferenceFileDlg = std::make_unique<ReferenceFileDlg>(m_app, [this](QWidget* parent, const QString&) {
        QTreeWidgetItem* row = m_inputRows.value(m_app.m_nRefRowId);
        return m_chooseSample(parent, row ? row->text(2) : QString());
    });
    connect(m_pReferenceFileDlg->RefRepairBtn, &QPushButton::clicked, this, &BrowseRepair::ReferenceRepairProcess);
    connect(m_pReferenceFileDlg->refe_CheckBox, &QCheckBox::clicked, this, &BrowseRepair::OnRefe_CheckBoxClicked);
    connect(stopDlgObj->ui.OkBtn_2, &QPushButton::clicked, this, &BrowseRepair::OnStopProcess);
    connect(stopDlgObj->ui.OkBtn, &QPushButton::clicked, this, &BrowseRepair::OnRunProcess);

    m_saveQuestions = std::make_unique<DialogSaveQuestions>([this](QDialog* dialog) { m_runModal(dialog); });
    m_app.m_pSaveQuestions = m_saveQuestions.get();
    RepairedSave::Seams seams;
    seams.chooseFolder = [this](QWidget* parent) {
        return m_chooseFolder ? m_chooseFolder(parent)
                              : QFileDialog::getExistingDirectory(parent, RepairedSave::tr("Select Folder"),
                                                                  QDir::homePath(), QFileDialog::ShowDirsOnly);
    };
    seams.showFinished = [this](QWidget* parent, const QString& path) {
        SavingFinishDlg dialog(parent, m_app, path);
        m_runModal(&dialog);
    };
    m_save = std::make_unique<RepairedSave>(m_app, this, m_MessageBox, seams);

    BuildHomeScreen();
    BuildRepairScreen();

    QRepairThread* worker = m_thread.get();
    connect(worker, &QRepairThread::ShowProgressLabel, this, &BrowseRepair::OnShowProgresslabel);
    connect(worker, &QRepairThread::SetFileProgressvalue, this, &BrowseRepair::OnSetFileProgressvalue);
    connect(worker, &QRepairThread::RowStatus, this, &BrowseRepair::OnRowStatus);
    connect(worker, &QRepairThread::ResultRow, this, &BrowseRepair::OnResultRow);
    connect(worker, &QRepairThread::RunEnded, this, &BrowseRepair::OnRunEnded);
    RetranslateUi();
    ShowHomeScreen();
}

BrowseRepair::~BrowseRepair()
{
    StopAndWaitForWorker();
    if (m_app.m_pSaveQuestions == m_saveQuestions.get())
        m_app.m_pSaveQuestions = nullptr;
}

void BrowseRepair::BuildHomeScreen()
{
    frame = Widget<QFrame>(this, "frame", QRect(0, 0, 880, 560));
    m_headingLabel = Widget<QLabel>(frame, "heading", QRect(20, 15, 440, 30));
    m_treeFileList = new DrgDrp(frame);
    m_treeFileList->setObjectName(QStringLiteral("m_treeFileList"));
    m_treeFileList->setGeometry(20, 55, 840, 420);
    m_treeFileList->setColumnCount(9);
    for (int hidden : {3, 4, 5, 6})
        m_treeFileList->setColumnHidden(hidden, true);
    m_treeFileList->setColumnWidth(0, 200);
    m_treeFileList->setColumnWidth(1, 330);
    m_treeFileList->setTextElideMode(Qt::ElideMiddle);
    m_treeFileList->setRootIsDecorated(false);
    m_treeFileList->m_pDragWidget->setGeometry(270, 120, 300, 150);
    m_dropHintLabel = new QLabel(m_treeFileList->m_pDragWidget);
    m_dropHintLabel->setGeometry(0, 0, 300, 150);
    m_dropHintLabel->setAlignment(Qt::AlignCenter);
    m_dropHintLabel->setWordWrap(true);
    connect(m_treeFileList, &DrgDrp::setPath, this, &BrowseRepair::SetItemInTreeWidget);

    checkBox1 = Widget<QCheckBox>(frame, "checkBox1", QRect(20, 490, 20, 24));
    label_2 = Widget<QLabel>(frame, "label_2", QRect(44, 490, 100, 24));
    AddFilesBtn = Button(frame, "AddFilesBtn", QRect(460, 490, 120, 30));
    RemovFileBtn = Button(frame, "RemovFileBtn", QRect(590, 490, 120, 30));
    StartRepairFilesBtn = Button(frame, "StartRepairFilesBtn", QRect(720, 490, 140, 30));
    m_MoreToolsButton = Button(frame, "m_MoreToolsButton", QRect(740, 15, 120, 28));
    CreateMoreToolsMenu();
    UpdateBtn = Button(frame, "UpdateBtn", QRect(470, 15, 100, 28));
    HelpBtn = Button(frame, "HelpBtn", QRect(580, 15, 100, 28));
    CreateMenu();
    if (!m_app.bRavelindLanguage)
        CreateMenuBar();
    connect(AddFilesBtn, &QPushButton::clicked, this, &BrowseRepair::AddFilesProcess);
    connect(RemovFileBtn, &QPushButton::clicked, this, &BrowseRepair::OnRemoveFiles);
    connect(StartRepairFilesBtn, &QPushButton::clicked, this, &BrowseRepair::OnSaveWindow);
    connect(checkBox1, &QCheckBox::clicked, this, [this](bool checked) {
        for (int i = 0; i < m_treeFileList->topLevelItemCount(); ++i)
            m_treeFileList->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    });
}

void BrowseRepair::BuildRepairScreen()
{
    frame2 = Widget<QFrame>(this, "frame2", QRect(0, 0, 880, 560));
    label = Widget<QLabel>(frame2, "label", QRect(20, 15, 420, 30));
    m_treeRepairList = Widget<QTreeWidget>(frame2, "m_treeRepairList", QRect(20, 55, 420, 420));
    m_treeRepairList->setColumnCount(8);
    for (int hidden : {2, 4, 5, 6})
        m_treeRepairList->setColumnHidden(hidden, true);
    m_treeRepairList->setColumnWidth(0, 160);
    m_treeRepairList->setColumnWidth(1, 80);
    m_treeRepairList->setColumnWidth(3, 70);
    m_treeRepairList->setColumnWidth(7, 110);
    connect(m_treeRepairList, &QTreeWidget::itemClicked, this, &BrowseRepair::OnItemClicked);

    Preview_Label = Widget<QLabel>(frame2, "Preview_Label", QRect(460, 55, 400, 290));
    Preview_Label->setAlignment(Qt::AlignCenter);
    Preview_Label->setFrameShape(QFrame::StyledPanel);
    label_5 = Widget<QLabel>(frame2, "label_5", QRect(460, 355, 400, 60));
    label_5->setWordWrap(true);
    progressBar_2 = Widget<QProgressBar>(frame2, "progressBar_2", QRect(460, 420, 400, 20));
    label_RepairFileName = Widget<QLabel>(frame2, "label_RepairFileName", QRect(460, 445, 300, 20));
    Percnt_Label = Widget<QLabel>(frame2, "Percnt_Label", QRect(780, 445, 80, 20));
    checkBox1_2 = Widget<QCheckBox>(frame2, "checkBox1_2", QRect(20, 490, 120, 24));
    checkBox3 = Widget<QCheckBox>(frame2, "checkBox3", QRect(150, 490, 160, 24));
    checkBox3->setChecked(true);
    BackBtn_2 = Button(frame2, "BackBtn_2", QRect(460, 490, 120, 30));
    StopRepairProcessBtn_2 = Button(frame2, "StopRepairProcessBtn_2", QRect(720, 490, 140, 30));
    SaveRepairBtn_2 = Button(frame2, "SaveRepairBtn_2", QRect(680, 490, 180, 30));
    connect(StopRepairProcessBtn_2, &QPushButton::clicked, this, &BrowseRepair::StopProcess);
    connect(BackBtn_2, &QPushButton::clicked, this, &BrowseRepair::OnClickedBackBtn);
    connect(SaveRepairBtn_2, &QPushButton::clicked, this, &BrowseRepair::SaveImage);
    connect(checkBox3, &QCheckBox::toggled, this, &BrowseRepair::OnThumbnailHideChkBox);
    connect(checkBox1_2, &QCheckBox::clicked, this, [this](bool checked) {
        m_app.m_bRefApplyToAll = 0;
        for (QTreeWidgetItemIterator it(m_treeRepairList); *it; ++it) {
            if ((*it)->text(4).toInt() == 4)
                (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        }
        SaveRepairBtn_2->setEnabled(checked);
    });
}

void BrowseRepair::ShowHomeScreen()
{
    frame2->hide();
    frame->show();
    const bool rows = m_treeFileList->topLevelItemCount() > 0;
    StartRepairFilesBtn->setEnabled(rows);
    RemovFileBtn->setEnabled(rows);
    m_treeFileList->m_pDragWidget->setVisible(!rows);
}
