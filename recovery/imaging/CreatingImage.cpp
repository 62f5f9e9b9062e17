/*
 * Shows the progress of one sector copy into an image file and leads out of it when the copy ends.
 * SetDiskSelected has to run before the thread starts, because it hands over the range and the
 * destination and enables Stop. From then on the thread's signals fill the labels and the gauge.
 * Stopping takes two steps: OnStop asks for a pause, and AskStop puts the question once the copy
 * is parked. Success hides this window and opens the result window, while an abort or a failure
 * sets the partial file aside and goes back through OnThisPage.
 */
#include "recovery/imaging/CreatingImage.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/imaging/ImageCreated.h"
#include "recovery/imaging/ImagingWidgets.h"
#include "recovery/imaging/IncompleteImage.h"
#include "recovery/imaging/KnownImages.h"
#include "recovery/imaging/LanguageChangeTitle.h"
#include "recovery/imaging/QCreateImageGraph.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/SmallDialogs.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The label is made without a parent; it gets one when the layout it is added to becomes part of
// the window.
QLabel* WhiteLabel(const QString& name, int points)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    DressWhiteText(label, points);
    return label;
}

} // namespace

CreatingImage::CreatingImage(QWidget* parent)
    : ImagingWindowFrame("CreatingImage", "CreatingImageWin", "Creating Image", parent)
{
    SetDescription(QT_TRANSLATE_NOOP(
        "CreatingImage",
        "Creating exact replica of the selected hard drive or volume. After the process has been completed, this "
        "image will appear in the drive list. Running the scan on this image will increase the scanning speed and "
        "allow you to recover data even if the drive is not connected to the system."));
    // At least two lines high, more where the language needs them.
    m_pNoticeLabel->setMinimumHeight(60);
    // The cast is unchecked: the base window has to keep the notice in a widget whose layout is a
    // QVBoxLayout. The rows built below are appended to that same layout.
    auto* pageLayout = static_cast<QVBoxLayout*>(m_pNoticeLabel->parentWidget()->layout());
    // With no stretch here, spare height goes to the progress row, which is added with a stretch
    // of 1.
    pageLayout->setStretchFactor(m_pNoticeLabel, 0);
    // The progress window offers no other task: a window opened from it
    // would come back through this window's Back, which leads to Create Image.
    m_pResumeButton->hide();

    auto* drive = new QGridLayout;
    m_pDriveKindLabel = WhiteLabel(QStringLiteral("m_pDriveKindLabel"), 13);
    m_pDriveNameLabel = WhiteLabel(QStringLiteral("m_pDriveNameLabel"), 13);
    m_pStartSectorValue = WhiteLabel(QStringLiteral("m_pStartSectorValue"), 13);
    m_pEndSectorValue = WhiteLabel(QStringLiteral("m_pEndSectorValue"), 13);
    drive->addWidget(m_pDriveKindLabel, 0, 0);
    drive->addWidget(m_pDriveNameLabel, 0, 1);
    m_pStartSectorLabel = WhiteLabel(QStringLiteral("m_pStartSectorLabel"), 13);
    m_pEndSectorLabel = WhiteLabel(QStringLiteral("m_pEndSectorLabel"), 13);
    drive->addWidget(m_pStartSectorLabel, 1, 0);
    drive->addWidget(m_pStartSectorValue, 1, 1);
    drive->addWidget(m_pEndSectorLabel, 2, 0);
    drive->addWidget(m_pEndSectorValue, 2, 1);
    drive->setColumnStretch(1, 1);

    m_pGauge = new QCreateImageGraph;
    m_pGauge->setFixedSize(210, 210);
    m_pGauge->setPhaseCode(2);
    m_pGauge->setNullPosition(-135);
    m_pGauge->setDecimals(0);
    const QColor green(35, 199, 104);
    // The same green at all three stops keeps the colour constant while the value rises.
    m_pGauge->setDataColors({{0, green}, {0.5, green}, {1, green}});
    // A starting scale that holds until the thread reports its own maximum.
    m_pGauge->setMaximum(100);
    auto* gaugeColumn = new QVBoxLayout;
    gaugeColumn->addWidget(m_pGauge, 0, Qt::AlignHCenter);
    m_pGaugeCaption = WhiteLabel(QStringLiteral("m_pGaugeCaption"), 16);
    m_pGaugeCaption->setAlignment(Qt::AlignCenter);
    gaugeColumn->addWidget(m_pGaugeCaption);

    m_pSavingAtLabel = WhiteLabel(QStringLiteral("m_pSavingAtLabel"), 14);
    m_pImagePathLabel = WhiteLabel(QStringLiteral("m_pImagePathLabel"), 12);
    m_pSectorReadLabel = WhiteLabel(QStringLiteral("m_pSectorReadLabel"), 15);
    m_pSavingAtLabel->setWordWrap(true);
    m_pImagePathLabel->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(m_pSavingAtLabel);
    texts->addWidget(m_pImagePathLabel);
    texts->addSpacing(20);
    texts->addWidget(m_pSectorReadLabel);
    texts->addStretch();
    auto* progress = new QHBoxLayout;
    progress->setContentsMargins(50, 10, 50, 10);
    progress->addLayout(gaugeColumn);
    progress->addSpacing(20);
    progress->addLayout(texts, 1);

    m_pStopButton = ImagingActionButton(QStringLiteral("m_pStopButton"));
    // Nothing can be stopped until SetDiskSelected has named a destination.
    m_pStopButton->setEnabled(false);
    // Has to follow the creation of the labels and the Stop button, since it writes to them
    // without null checks.
    RetranslatePage();
    auto* stopRow = new QHBoxLayout;
    stopRow->addStretch();
    stopRow->addWidget(m_pStopButton);
    stopRow->addSpacing(10);

    auto* driveBox = new QHBoxLayout;
    driveBox->setContentsMargins(50, 10, 50, 10);
    driveBox->addLayout(drive);
    pageLayout->addLayout(driveBox);
    pageLayout->addLayout(progress, 1);
    pageLayout->addLayout(stopRow);

    connect(m_pStopButton, &QPushButton::clicked, this, &CreatingImage::OnStop);
    // Queued, so that the modal question opens from the event loop and not inside the emit that
    // announces the pause.
    connect(&JobPause::Instance(), &JobPause::Parked, this, &CreatingImage::AskStop, Qt::QueuedConnection);
    // Signals emitted from within the copy thread are delivered through this window's event loop,
    // so the slots may touch widgets.
    connect(&m_ImageThread, &QCreateImageThread::CreateImageDisplayLable, this,
            &CreatingImage::CreateImageDisplayLableForDisk);
    connect(&m_ImageThread, &QCreateImageThread::MaximumCreateImageProgress, this,
            &CreatingImage::CreateImageMaxProgressForDisk);
    connect(&m_ImageThread, &QCreateImageThread::CreateImageProgressValue, this,
            &CreatingImage::CreateImageProgValForDisk);
    connect(&m_ImageThread, &QCreateImageThread::CreateImageSectorRead, this,
            &CreatingImage::CreateImageSectorReadForDisk);
    connect(&m_ImageThread, &QCreateImageThread::OnCreateImageSuccess, this, &CreatingImage::OnCreateImageSuccessResult);
    connect(&m_ImageThread, &QCreateImageThread::OnCreateImageAbort, this, &CreatingImage::OnCreateImageAbortResult);
    connect(&m_ImageThread, &QCreateImageThread::OnCreateImageFailed, this, &CreatingImage::OnCreateImageFailedResult);
    connect(&m_ImageThread, &QCreateImageThread::DiskSpaceFullWarning, this, &CreatingImage::OnDiskSpaceLow);
}

void CreatingImage::RetranslatePage()
{
    m_pStartSectorLabel->setText(tr("Start Sector"));
    m_pEndSectorLabel->setText(tr("End Sector"));
    m_pGaugeCaption->setText(tr("Creating Image"));
    m_pStopButton->setText(tr("Stop"));
    // The path and the sector line keep their texts until the copy updates them.
    if (!m_strImagePath.isEmpty())
        m_pSavingAtLabel->setText(tr("Creating and saving image at: "));
}

void CreatingImage::changeEvent(QEvent* event)
{
    ImagingWindowFrame::changeEvent(event);
    // Of the widgets RetranslatePage writes to, the Stop button is created last, so testing it
    // covers the others if an event arrives during construction.
    if (EmptyTitleOnLanguageChange(this, event) && m_pStopButton)
        RetranslatePage();
}

CreatingImage::~CreatingImage()
{
    // The stop flag is the whole program's: only a copy of this window's own
    // is stopped. The window of an earlier image goes while a later image's
    // copy runs, and that copy must not end with it.
    if (m_ImageThread.isRunning()) {
        // Set before the release, so that a held copy finds the flag already up when it wakes.
        pApp.m_bStopProcess = 1;
        // A copy held for a question no one will answer now goes on to stop.
        JobPause::Instance().Release();
    }
    // The thread object is a member and must have finished before it is destroyed. This blocks
    // until the copy has ended, and returns at once if it was never started.
    m_ImageThread.wait();
}

bool CreatingImage::IsBusy() const
{
    // A copy parked for the Stop question still counts as running.
    return m_ImageThread.isRunning();
}

QString CreatingImage::HelpPageFile() const
{
    return QStringLiteral("Create_Image.htm");
}

// An empty path is stored and nothing else changes: the buttons stay as they were and the thread
// gets no settings.
void CreatingImage::SetDiskSelected(const QString& path, const QString& start, const QString& end)
{
    m_strImagePath = path;
    if (path.isEmpty())
        return;
    m_pSavingAtLabel->setText(tr("Creating and saving image at: "));
    m_pImagePathLabel->setText(path);
    // With Back and Forward off, leaving the copy goes through Stop and its question.
    m_pBackButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
    m_pStopButton->setEnabled(true);
    m_ImageThread.SetInitialSettings(start, end);
    m_ImageThread.SetDestinationPathSettings(path);
    // Recorded at setup, without waiting for the copy's outcome.
    RememberImage(path);
}

// The kind is read from the program's current drive, while the name and range come with the
// signal, so both must mean the same source. A drive with a parent is shown as a local disk; no
// drive, or a whole disk of another type, leaves the kind empty. For a range of 0 to 1000 the end
// reads 999; for 0 to 0 it reads 0, as subtracting one would wrap the unsigned value.
void CreatingImage::CreateImageDisplayLableForDisk(const QString& name, unsigned long start, unsigned long end,
                                                   unsigned int)
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    QString kind;
    if (drive && drive->dwParentId != 0)
        kind = tr("Local Disk");
    else if (drive && drive->dwDiskType == static_cast<uint32_t>(DiskType::BlockStorage))
        kind = drive->bRemovable ? tr("Removable Disk") : tr("Physical Disk");
    m_pDriveKindLabel->setText(kind);
    m_pDriveNameLabel->setText(QStringLiteral(" : ") + name);
    m_pStartSectorValue->setText(QStringLiteral(" : ") + QString::number(start));
    // The last sector copied, as Advanced Settings shows it: the copy's end
    // is the sector after it.
    m_pEndSectorValue->setText(QStringLiteral(" : ") + QString::number(end > start ? end - 1 : end));
}

void CreatingImage::CreateImageMaxProgressForDisk(unsigned long maximum)
{
    m_pGauge->setMaximum(static_cast<double>(maximum));
}

void CreatingImage::CreateImageProgValForDisk(unsigned long value)
{
    // The cast narrows to int, so the thread has to report progress in a unit that fits one, and
    // the maximum in the same unit.
    m_pGauge->setValue(static_cast<int>(value));
}

void CreatingImage::CreateImageSectorReadForDisk(const QString& line, const QString&)
{
    m_pSectorReadLabel->setText(line);
}

void CreatingImage::OnStop()
{
    // A click can arrive when the copy has ended but its closing signal is still queued; there is
    // nothing left to pause then.
    if (!m_ImageThread.isRunning())
        return;
    // The question waits for the copy to stand still: the copy must neither
    // go on nor end behind it.
    JobPause::Instance().RequestOfRunningJob(this);
}

void CreatingImage::AskStop(QObject* asker)
{
    // The pause signal is shared, so a pause asked for by another object is neither questioned nor
    // released here.
    if (asker != this)
        return;
    ExtendedMessageDlg dialog(1, this);
    dialog.textEdit->clear();
    WriteHeadedMessage(dialog.textEdit, tr("Imaging process cannot be resumed from the current stage."),
                       tr("Do you wish to abort the imaging process?"));
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    // Answering No or closing the dialog leaves the flag alone, and the copy carries on after the
    // release.
    if (dialog.exec() == QDialog::Accepted && dialog.YesButton->isChecked())
        pApp.m_bStopProcess = 1;
    // Reached whatever the answer; without it the copy would stay parked.
    JobPause::Instance().Release();
}

void CreatingImage::OnDiskSpaceLow()
{
    // Only noted here; OnCreateImageFailedResult reads it to choose its text, so the warning has
    // to arrive before the failure.
    m_bDiskFull = true;
}

void CreatingImage::OnCreateImageSuccessResult()
{
    ShowResult(tr("Image Created Successfully."));
}

void CreatingImage::OnCreateImageAbortResult()
{
    // A cut image is not offered for scanning as if it were the disk: it is
    // set aside under a name that says so, and the notice says what happened.
    ShowIncomplete(tr("Image Aborted."), tr("The imaging process was stopped before the last sector."));
}

void CreatingImage::OnCreateImageFailedResult()
{
    // A full destination is tested first and wins over an unreadable source. The last branch takes
    // whatever is left and suggests another location.
    if (m_bDiskFull) {
        ShowIncomplete(tr("Insufficient space at destination."),
                       tr("The image could not be written completely: the destination is full."));
    } else if (m_ImageThread.SourceUnreadable()) {
        ShowIncomplete(tr("The image file could not be created."), tr("No sector of the source could be read."));
    } else {
        ShowIncomplete(tr("The image file could not be created."), tr("Select a different location to proceed."));
    }
}

// The notice depends on the path that comes back from setting the file aside. The image's own path
// means it kept its name, a different one is shown as the new place, and an empty one adds no
// line.
void CreatingImage::ShowIncomplete(const QString& heading, const QString& text)
{
    m_pStopButton->setEnabled(false);
    const QString kept = SetAsideIncompleteImage(m_strImagePath);
    QString notice = text;
    // The stored path is made absolute first, so that a relative one still compares equal.
    if (kept == QFileInfo(m_strImagePath).absoluteFilePath())
        notice += QLatin1Char('\n')
                  + tr("The part that was copied is kept as an incomplete image under its own name, which the "
                       "destination would not let change: ")
                  + kept;
    else if (!kept.isEmpty())
        notice += QLatin1Char('\n') + tr("The part that was copied is kept as an incomplete image: ") + kept;
    pApp.ShowMessage(3, heading, notice);
    // Nothing whole was made: back to the choice of source and destination.
    OnThisPage();
}

void CreatingImage::ShowResult(const QString& message)
{
    m_pStopButton->setEnabled(false);
    // Saved before hiding, so that the result window can take over this window's place and size.
    SaveWindowGeometry(this);
    hide();
    auto* window = new ImageCreated(nullptr);
    // The window has no parent, so closing it is what frees it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (AppPlistFlag(QStringLiteral("DeepScanSlider"))) {
        window->OnSetSliderInit();
        window->OnSetSliderImage();
        window->OnSliderFrameInit();
    }
    window->OpenImageFile(m_strImagePath);
    RestoreWindowGeometry(window);
    window->show();
    window->ShowImageList();
    // Back in the result window runs OnThisPage here, which passes the request on through
    // OnGoBack.
    connect(window, &ImageCreated::OnGoBack, this, &CreatingImage::OnThisPage);
    // Sent before the dialog runs, because exec does not return until the user has answered it.
    emit ImageCreatedShown(window);
    ImageCreatedMessageDlg dialog(window);
    // Two empty lines above the text, as in the other notices.
    WriteNotice(dialog.textEdit, message, 2, 13);
    dialog.exec();
}

// Does not show this window but hands control back to whoever listens to OnGoBack. After an
// incomplete image the window is still visible and is hidden here; after a success it is hidden
// already.
void CreatingImage::OnThisPage()
{
    RestoreWindowGeometry(this);
    hide();
    emit OnGoBack();
}
