/*
 * Displays a running save and lets the user stop it. A click on Stop does not end anything itself:
 * OnStopSaving requests a pause from the shared JobPause, whose Parked signal leads to AskStop.
 * That method puts the question, records a Yes in pApp.m_bStopProcess, which the savers check, and
 * then releases the pause. Each request made here must end in that release.
 */
#include "recovery/saving/QSavingProgress.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/widgets/ExtendedMessageDlg.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Chunks one pixel wide without a margin make the bar grow smoothly instead of in blocks.
const char* const kBarStyle =
    "QProgressBar:horizontal{border: 1px solid gray; border-radius: 3px; background-color:#242437;padding: 0px;}"
    "QProgressBar::chunk:horizontal{background-color: rgb(1,169,26);margin-right: 0px;width: 1px}";

}

QSavingProgress::QSavingProgress(QWidget* parent)
    : FramelessDialog("SavingProgressDlg", "Recover", parent),
      prgMsg1(new QLabel(m_pBackgroundFrame)),
      prgBarMain(new QProgressBar(m_pBackgroundFrame)),
      prgMsg2(new QLabel(m_pBackgroundFrame)),
      prgBarTemp(new QProgressBar(m_pBackgroundFrame)),
      prgMsg3(new QLabel(m_pBackgroundFrame)),
      stopBtn(new QPushButton(m_pBackgroundFrame))
{
    // Must stay in the order of the labels in the loop below, which takes one name per label.
    const char* names[] = {"prgMsg1", "prgMsg2", "prgMsg3"};
    int n = 0;
    for (QLabel* line : {prgMsg1, prgMsg2, prgMsg3}) {
        line->setObjectName(QLatin1String(names[n++]));
        // Text is shown as it stands; with automatic detection, a file name containing tags could
        // be drawn as markup.
        line->setTextFormat(Qt::PlainText);
        line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        DressWhiteText(line, 12);
    }
    prgBarMain->setObjectName(QStringLiteral("prgBarMain"));
    prgBarTemp->setObjectName(QStringLiteral("prgBarTemp"));
    for (QProgressBar* bar : {prgBarMain, prgBarTemp}) {
        bar->setStyleSheet(QString::fromLatin1(kBarStyle));
        bar->setTextVisible(false);
        bar->setFormat(QString());
        bar->setFont(QFont(QStringLiteral("Helvetica Neue"), 9));
    }
    stopBtn->setObjectName(QStringLiteral("stopBtn"));
    stopBtn->setFlat(true);
    stopBtn->setCursor(Qt::PointingHandCursor);
    stopBtn->setShortcut(QKeySequence(QStringLiteral("Ctrl+S, Ctrl+S, Ctrl+S")));
    DressDialogButton(stopBtn);
    QPalette palette = stopBtn->palette();
    // Keeps the caption white when the button is disabled, instead of the palette's usual disabled
    // colour.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::white);
    stopBtn->setPalette(palette);
    retranslateUi();
    ApplyFrame();
    // The save's own progress: it goes when the save ends, not at a key or
    // the window system's close while the files are still being written.
    m_bOwnerClosesOnly = true;
    setMouseTracking(true);
    stopBtn->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_StopSaving.png")));
    connect(stopBtn, &QPushButton::clicked, this, &QSavingProgress::OnStopSaving);
    // Queued, so AskStop starts from this dialog's event loop and its nested exec() never runs
    // inside the code that emits Parked.
    connect(&JobPause::Instance(), &JobPause::Parked, this, &QSavingProgress::AskStop, Qt::QueuedConnection);
    ApplyLayouts();
}

// One layout serves all languages. The Stop button ends at 368 + 103 = 471, flush with the message
// lines at 54 + 417.
DialogGeometry QSavingProgress::GeometryFor(LanguageType) const
{
    return MakeGeometry(503, 229, {{0, 0, 503, 30}, {0, 30, 503, 200}, {54, 4, 417, 28}, {54, 36, 416, 16},
                                   {54, 57, 417, 37}, {54, 99, 416, 16}, {54, 120, 417, 37}, {368, 165, 103, 20}});
}

QList<QWidget*> QSavingProgress::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, prgMsg1, prgBarMain, prgMsg2, prgBarTemp, prgMsg3, stopBtn};
}

void QSavingProgress::retranslateUi()
{
    stopBtn->setText(tr("Stop"));
    stopBtn->setToolTip(Translated("Stop"));
}

void QSavingProgress::OnStopSaving()
{
    // Without a running job there is nothing to hold, so the click is dropped and no pause is
    // requested.
    if (!pApp.m_bThreadBusy)
        return;
    // The question waits for the save to stand still: what it asks about
    // must not go on, nor end and close this dialog, while it is open.
    JobPause::Instance().Request(this);
}

void QSavingProgress::AskStop(QObject* asker)
{
    // JobPause is shared, so the signal may answer another asker's request. Returning here leaves
    // that pause held, as the release below belongs only to this dialog's own request.
    if (asker != this)
        return;
    ExtendedMessageDlg question(1, this);
    question.textEdit->clear();
    WriteHeadedMessage(question.textEdit, tr("Saving cannot be resumed from the current stage."),
                       tr("Do you wish to abort the recovery?"));
    const QString style = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png"));
    question.YesButton->setStyleSheet(style);
    question.NoButton->setStyleSheet(style);
    question.YesButton->show();
    question.NoButton->show();
    question.CancelButton->hide();
    question.ProceedButton->hide();
    // The question is the one thing on the screen while it is open.
    hide();
    // Only an accepted dialog with Yes checked counts as consent; closing the question any other
    // way lets the save go on.
    const bool yes = question.exec() == QDialog::Accepted && question.YesButton->isChecked();
    show();
    // Set before the release, so that the save sees the flag as soon as it moves again. A No
    // leaves the flag untouched.
    if (yes)
        pApp.m_bStopProcess = 1;
    // Reached after either answer; without it the save would stay parked.
    JobPause::Instance().Release();
}
