/*
 * Puts three settings pages into one frameless window, shows one at a time and stores them when
 * the window is closed, a filter is set or a file type is added. A page button leads to a slot
 * that prepares its page and calls ShowPage, which swaps the frames and resizes the window through
 * m_size; the slot then picks the command buttons that fit. Storing goes through StorePages, or
 * through StoreOtherPages alone where the file types must wait for running work. OnInitialize
 * records the file-type choice that StoreForClosing later compares against.
 */
#include "recovery/preferences/QPreferencesMainWindow.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preferences/AdvancePreference.h"
#include "recovery/preferences/FileListSettings.h"
#include "recovery/preferences/GeneralPreference.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/preferences/UserSignatures.h"
#include "recovery/widgets/CaptionDrag.h"
#include "recovery/widgets/CentreDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

QLabel* PageFrame(QWidget* parent, const char* name, bool picture)
{
    auto* frame = new QLabel(parent);
    frame->setObjectName(QLatin1String(name));
    // The page area is what the title strip and the command row leave of the
    // window; the pages place their widgets within it.
    frame->setFixedWidth(462);
    frame->setMinimumHeight(0);
    frame->setFrameShape(QFrame::NoFrame);
    if (picture) {
        frame->setPixmap(QPixmap(QStringLiteral(":/images/img_FileListPixmap.png")));
        frame->setScaledContents(true);
    }
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(96, 96, 109));
        palette.setColor(group, QPalette::Window, QColor(96, 96, 109));
    }
    frame->setPalette(palette);
    return frame;
}

QPushButton* PageButton(QWidget* parent, const char* name, const QString& picture)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(40, 22);
    button->setFont(QFont(QStringLiteral("Helvetica Neue"), 11));
    button->setCheckable(true);
    // Sibling buttons with this set act as one group: checking a page button unchecks the other
    // two, and a click on the checked one leaves it checked.
    button->setAutoExclusive(true);
    button->setFocusPolicy(Qt::NoFocus);
    const QString base = QStringLiteral(":/images/Preferences/") + picture;
    // The one arg call fills all four places, so each picture needs its Hover and Pressed
    // companions; the checked button keeps the pressed look.
    button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1.png)}QPushButton:hover { border-image: "
                                         "url(%1Hover.png)}QPushButton:pressed { border-image: url(%1Pressed.png)}"
                                         "QPushButton:checked { border-image: url(%1Pressed.png)}QPushButton{color: white; padding: 0px 8px;}")
                              .arg(base));
    return button;
}

QPushButton* CommandButton(QWidget* parent, const char* name, int width, const char* picture)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(width, 20);
    button->setFocusPolicy(Qt::NoFocus);
    DressDialogButton(button, 12);
    // Set after DressDialogButton, since a widget holds one style sheet and a later call replaces
    // an earlier one.
    button->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/") + QLatin1String(picture)));
    return button;
}

}  // namespace

QPreferencesMainWindow::QPreferencesMainWindow(QWidget* parent)
    : FramelessDialog("QPreferencesMainWindow", "Settings", parent),
      PreviewFrame(PageFrame(this, "PreviewFrame", false)),
      AddHeaderFrame(PageFrame(this, "AddHeaderFrame", true)),
      FileListFrame(PageFrame(this, "FileListFrame", true)),
      m_pFileListSettings(nullptr),
      CloseButton(CommandButton(this, "CloseButton", 122, "img_NotActiveSmall.png")),
      m_pGeneralButton(PageButton(this, "GeneralButton", QStringLiteral("img_Preview"))),
      m_pFileListButton(PageButton(this, "FileListButton", QStringLiteral("img_FileList"))),
      m_pAdvanceButton(PageButton(this, "AdvanceButton", QStringLiteral("img_AddHeader"))),
      m_pGeneralPreference(nullptr),
      m_pAdvancePreference(nullptr),
      AddNewHeaderButton(
          CommandButton(this, "AddNewHeaderButton", pApp.m_bGerman ? 130 : 122, "img_NotActiveMedium.png")),
      SetFilterButton(CommandButton(this, "SetFilterButton", 122, "img_NotActiveMedium.png"))
{
    // SetLayout comes first: it creates the pages and sets m_size, which GeometryFor answers with.
    SetLayout();
    ApplyFrame();
    OnMoveCenter();
}

// The language plays no part: the size is that of the current page, and the one rectangle belongs
// to the one widget in PlacedWidgets.
DialogGeometry QPreferencesMainWindow::GeometryFor(LanguageType) const
{
    return DialogGeometry{m_size, {QRect(QPoint(0, 0), m_size)}};
}

QList<QWidget*> QPreferencesMainWindow::PlacedWidgets() const
{
    return {m_pBackgroundFrame};
}

void QPreferencesMainWindow::OnMoveCenter()
{
    MoveWindowCentre(this, 50);
}

// 67 is the fixed height that SetLayout gives the title label, so the two must change together;
// 920 simply reaches past the window's width of 462.
void QPreferencesMainWindow::mousePressEvent(QMouseEvent* event)
{
    // The whole strip with the page buttons drags the window.
    CaptionDrag::Press(this, event, QRect(0, 0, 920, 67), &m_ptDragOffset);
    QDialog::mousePressEvent(event);
}

// The page buttons are refitted to each new text, while the command buttons keep the widths given
// at construction.
void QPreferencesMainWindow::retranslateUi()
{
    // The page buttons carry their names, whole, beside the tool tips.
    const std::pair<QPushButton*, const char*> pages[] = {{m_pGeneralButton, "Preview"},
                                                          {m_pFileListButton, "Supported File Types"},
                                                          {m_pAdvanceButton, "Advanced Options"}};
    for (const auto& page : pages) {
        page.first->setText(Translated(page.second));
        page.first->setToolTip(Translated(page.second));
        FitWidthToText(page.first);
    }
    CloseButton->setText(Translated("Close"));
    AddNewHeaderButton->setText(Translated("Add File Type"));
    SetFilterButton->setText(Translated("Set Filter"));
}

// Must run only once: a second run would create the pages again and connect each button twice.
void QPreferencesMainWindow::SetLayout()
{
    CreateTitlebarLayout();
    m_pCaptionLabel->setFixedSize(361, 30);
    m_pCaptionLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 11));
    // The cast is unchecked and relies on CreateTitlebarLayout having put a QGridLayout on the
    // title label; the page buttons go into its row 1.
    auto* titleGrid = static_cast<QGridLayout*>(m_pTitleLabel->layout());
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addSpacing(20);
    buttons->addWidget(m_pGeneralButton);
    buttons->addSpacing(10);
    buttons->addWidget(m_pFileListButton);
    buttons->addSpacing(10);
    buttons->addWidget(m_pAdvanceButton);
    buttons->addStretch(1);
    titleGrid->addLayout(buttons, 1, 0, 1, 3);
    titleGrid->setRowMinimumHeight(1, 30);
    m_pTitleLabel->setFixedHeight(67);

    m_pGeneralPreference = new GeneralPreference(PreviewFrame);
    m_pFileListSettings = new FileListSettings(FileListFrame);
    m_pAdvancePreference = new AdvancePreference(AddHeaderFrame);
    m_pAdvancePreference->SetPreferencesWindow(this);
    // All three frames share the row, but hidden widgets take no room in a layout, so the visible
    // one gets all of it.
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(PreviewFrame, 4);
    pages->addWidget(FileListFrame, 0);
    pages->addWidget(AddHeaderFrame, 0);

    auto* commands = new QGridLayout;
    commands->setContentsMargins(0, 0, 0, 0);
    // Column 0 takes the spare width and so pushes the buttons to the right.
    commands->setColumnStretch(0, 1);
    commands->setRowMinimumHeight(0, 40);
    commands->addWidget(AddNewHeaderButton, 0, 1);
    commands->setColumnMinimumWidth(1, 20);
    commands->addWidget(SetFilterButton, 0, 2);
    commands->setColumnMinimumWidth(4, 20);
    commands->addWidget(CloseButton, 0, 5);
    commands->setColumnMinimumWidth(6, 10);

    auto* column = new QVBoxLayout(m_pBackgroundFrame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_pTitleLabel);
    column->addLayout(pages);
    column->addLayout(commands);
    m_pBackgroundFrame->setAutoFillBackground(true);
    QPalette palette = m_pBackgroundFrame->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(96, 96, 109));
        palette.setColor(group, QPalette::Window, QColor(96, 96, 109));
    }
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(131, 131, 131));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(118, 116, 108));
    m_pBackgroundFrame->setPalette(palette);

    connect(m_pGeneralButton, &QPushButton::clicked, this, &QPreferencesMainWindow::OnGeneralOptions);
    connect(m_pFileListButton, &QPushButton::clicked, this, &QPreferencesMainWindow::OnFileListOptions);
    connect(m_pAdvanceButton, &QPushButton::clicked, this, &QPreferencesMainWindow::OnAdvancedOptions);
    connect(CloseButton, &QPushButton::clicked, this, &QPreferencesMainWindow::OnFinalSettingsClicked);
    connect(AddNewHeaderButton, &QPushButton::clicked, this, &QPreferencesMainWindow::OnAddNewHeaderClicked);
    connect(SetFilterButton, &QPushButton::clicked, this, &QPreferencesMainWindow::OnSetFilterClicked);

    retranslateUi();
    AddHeaderFrame->hide();
    FileListFrame->hide();
    m_pGeneralPreference->GetInitialSettings();
    PreviewFrame->show();
    m_pGeneralButton->setChecked(true);
    SetFilterButton->hide();
    AddNewHeaderButton->hide();
    CloseButton->show();
    // Must agree with the size in OnGeneralOptions, or the window would change its height when
    // that page is opened again.
    m_size = QSize(462, pApp.m_nEdition == 32 ? 460 : 530);
}

// Checks the button as well, since a page can be opened by code and not only by a click.
// setChecked does not emit clicked, so the slot is not entered again. m_size is set before
// SetFixedSizeWidget, because GeometryFor answers with it.
void QPreferencesMainWindow::ShowPage(QPushButton* button, QLabel* frame, QWidget*, QSize size)
{
    button->setChecked(true);
    for (QLabel* each : {PreviewFrame, FileListFrame, AddHeaderFrame})
        each->setVisible(each == frame);
    m_size = size;
    SetFixedSizeWidget();
}

// The boxes show the stored state on each visit; ticks that were not stored are replaced.
void QPreferencesMainWindow::OnGeneralOptions()
{
    m_pGeneralPreference->GetInitialSettings();
    ShowPage(m_pGeneralButton, PreviewFrame, m_pGeneralPreference, QSize(462, pApp.m_nEdition == 32 ? 460 : 530));
    AddNewHeaderButton->hide();
    SetFilterButton->hide();
    CloseButton->show();
}

void QPreferencesMainWindow::OnFileListOptions()
{
    m_pFileListSettings->OnInitialSettings();
    ShowPage(m_pFileListButton, FileListFrame, m_pFileListSettings, QSize(462, 530));
    AddNewHeaderButton->hide();
    SetFilterButton->hide();
    CloseButton->show();
}

void QPreferencesMainWindow::OnAdvancedOptions()
{
    m_pAdvancePreference->tabWidget->setCurrentIndex(0);
    ShowPage(m_pAdvanceButton, AddHeaderFrame, m_pAdvancePreference, QSize(462, 530));
    ShowAddNewHeaderButton();
}

void QPreferencesMainWindow::OnInitialize()
{
    m_pFileListButton->setEnabled(true);
    m_pFileListButton->show();
    m_pAdvanceButton->setEnabled(true);
    m_pAdvanceButton->show();
    OnGeneralOptions();
    m_pGeneralPreference->GetInitialSettings();
    m_pAdvancePreference->OnInitialize();
    // Taken once the pages are prepared; StoreForClosing treats a difference from it as a choice
    // made since. Clearing the refusal lets the next changed choice be held back once more.
    m_shownChoice = SelectedFlags();
    m_bChoiceRefused = false;
}

void QPreferencesMainWindow::OnAddHeaderInitialize()
{
    OnAdvancedOptions();
    m_pAdvancePreference->OnInitialize();
}

// This and the next two methods are the sets of the command row: adding, plain closing and
// filtering. Each sets all three buttons, so they can follow one another in any order.
void QPreferencesMainWindow::ShowAddNewHeaderButton()
{
    AddNewHeaderButton->show();
    SetFilterButton->hide();
    CloseButton->show();
}

void QPreferencesMainWindow::ShowEditSizeButton()
{
    AddNewHeaderButton->hide();
    SetFilterButton->hide();
    CloseButton->show();
}

void QPreferencesMainWindow::ShowFilterButton()
{
    AddNewHeaderButton->hide();
    SetFilterButton->show();
    CloseButton->show();
}

void QPreferencesMainWindow::DisableFilterButton()
{
    SetFilterButton->setEnabled(false);
}

void QPreferencesMainWindow::EnableFilterButton()
{
    SetFilterButton->setEnabled(true);
}

// StoreForClosing calls this alone when it closes while the lists are in use, leaving out the file
// types.
void QPreferencesMainWindow::StoreOtherPages()
{
    m_pGeneralPreference->SetFinalGeneralSettings();
    m_pAdvancePreference->SetFinalAdvanceSettings();
}

// The other two pages are stored first and stay stored even when this returns false, which
// concerns the file types alone.
bool QPreferencesMainWindow::StorePages()
{
    StoreOtherPages();
    return m_pFileListSettings->FileList_OnOk();
}

// While a scan, a save, an image or a lost-volume search holds the working
// list, a file-type choice made since the window was shown cannot be applied:
// the first close says so and the window stays with the choice. Asked again,
// it closes and leaves the choice on the page, for a close once the work has
// ended to apply. With no choice made it closes at once: the window would
// otherwise stand over the Stop of the running work.
bool QPreferencesMainWindow::StoreForClosing()
{
    // With types changed during a scan, the first close finds m_bChoiceRefused false and a
    // difference, so it falls through to StorePages; when that is refused the flag is set, and the
    // second close ends here. Once the work is over ScanListsInUse is false and StorePages runs
    // again.
    if (ScanListsInUse() && (m_bChoiceRefused || SelectedFlags() == m_shownChoice)) {
        StoreOtherPages();
        return true;
    }
    m_bChoiceRefused = !StorePages();
    return !m_bChoiceRefused;
}

// Hiding sends no close event, so the pages are not stored a second time through closeEvent.
void QPreferencesMainWindow::OnFinalSettingsClicked()
{
    if (StoreForClosing())
        hide();
}

// A close that does not come from the Close button obeys the same rule; an ignored event keeps the
// window open.
void QPreferencesMainWindow::closeEvent(QCloseEvent* event)
{
    if (StoreForClosing())
        event->accept();
    else
        event->ignore();
}

void QPreferencesMainWindow::OnSetFilterClicked()
{
    const bool stored = StorePages();
    // The filter is set even when the file types were refused; the window then stays open with
    // that choice.
    m_pAdvancePreference->SetFilter();
    if (stored)
        hide();
}

void QPreferencesMainWindow::OnAddNewHeaderClicked()
{
    // The outcome is not looked at, so refused file types do not hold up a new header.
    StorePages();
    // Cleared so that a code from an earlier try cannot pick a message below.
    pApp.m_nAddHeaderStatus = 0;
    if (m_pAdvancePreference->AddNewHeaderDone()) {
        hide();
        pApp.ShowMessage(2, Translated("New Header Added Successfully."),
                         Translated("New header will be listed in the file format group under Supported File Types."));
        return;
    }
    // Other codes, such as the 4 that ManuallyAddHeaderWdgt sets after its own message, pass
    // without a second one.
    if (pApp.m_nAddHeaderStatus == 3)
        pApp.ShowMessage(2, Translated("Failed to add new header."),
                         Translated("For adding a new header, put average file size between 1 KB and 2048 MB."));
    else if (pApp.m_nAddHeaderStatus == 1)
        pApp.ShowMessage(2, Translated("Failed to add new header."),
                         Translated("New header can't be processed due to zero average size of file."));
}
