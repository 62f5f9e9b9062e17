// The scan panel following the engines: graphs in the phase colour, status
// rows, elapsed and remaining time, the Stop button and the phase headings.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/scan/FittedText.h"
#include "recovery/scan/ScanTimeText.h"
#include "recovery/widgets/ScanningGraph.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>

namespace {

struct PhaseLook
{
    QColor colour;
    const char* swatch;
};

// Codes count from 1. A code outside 1 to 6 returns false and leaves `look` as it was, so the
// caller can stop before touching a widget.
bool LookOfPhase(unsigned int code, PhaseLook& look)
{
    // Ordered by phase code: code 2, which OnInitializeScan sets, reads entry 1, the green one.
    static const PhaseLook kLooks[6] = {
        {QColor(255, 96, 0), ":/images/Resources/img_Orange.png"},
        {QColor(35, 199, 104), ":/images/Resources/img_Green.png"},
        {QColor(241, 95, 116), ":/images/Resources/img_Pink.png"},
        {QColor(0, 255, 210), ":/images/Resources/img_Aqua.png"},
        {QColor(247, 216, 66), ":/images/Resources/img_Yellow.png"},
        {QColor(96, 138, 232), ":/images/Resources/img_Blue.png"},
    };
    // Must come before the lookup: with code 0, the unsigned `code - 1` would wrap to a huge
    // index.
    if (code < 1 || code > 6)
        return false;
    look = kLooks[code - 1];
    return true;
}

}

// The graphs in the colour of the current phase, at 0 of `maximum`; false
// (nothing changed) for a code outside the six phases.
static bool ShowPhase(ScanResults* w, double maximum)
{
    PhaseLook look;
    if (!LookOfPhase(pApp.m_nPhaseCode, look))
        return false;
    // Both graphs are set, though the layout shows one at a time, so that the preview switch can
    // swap them during a scan.
    for (QScanningGraph* graph : {static_cast<QScanningGraph*>(w->m_graphScan),
                                  static_cast<QScanningGraph*>(w->m_graphScanSmall)}) {
        graph->setNullPosition(-135);
        graph->setDecimals(0);
        graph->setDataColors({{0, look.colour}, {0.5, look.colour}, {1, look.colour}});
        graph->setMaximum(maximum);
        graph->setValue(0.0);
    }
    w->m_lblPhase->setText(pApp.m_strPhaseText);
    w->m_lblPhaseIcon->setPixmap(QPixmap(QLatin1String(look.swatch)));
    return true;
}

void ScanResults::ResetProgress()
{
    m_lblTimeLeft->setText(tr("Calculating..."));
    ShowPhase(this, 0);
}

void ScanResults::SetMaxProgress_NTFS(unsigned long max)
{
    m_moviePreScan->stop();
    // Detaches the animation that OnInitializeScan put on the label; if ShowPhase then rejects the
    // phase code, the icon stays empty rather than frozen on a frame.
    m_lblPhaseIcon->clear();
    // Kept for SetSearchFoldersProgress_NTFS, which needs the total to estimate the time left.
    m_nProgressMax = max;
    ShowPhase(this, static_cast<double>(max));
}

void ScanResults::SetSearchFoldersProgress_NTFS(unsigned long value)
{
    m_graphScan->setValue(static_cast<double>(value));
    m_graphScanSmall->setValue(static_cast<double>(value));
    // Emptied first, so that an empty text below means no new figure and the label keeps what it
    // shows.
    m_strTimeElapsed.clear();
    m_strTimeLeft.clear();
    // With no progress there is no rate to project from; the time labels keep their text.
    if (value == 0)
        return;
    // RestartClocks starts this clock; before that it has no valid reading and counts as 0.
    const long long ms = m_elapsedScan.isValid() ? m_elapsedScan.elapsed() : 0;
    const long long seconds = ms / 1000;
    m_strTimeElapsed = ElapsedTimeText(ms);
    const long long left = RemainingSeconds(seconds, static_cast<long long>(m_nProgressMax),
                                            static_cast<long long>(value));
    if (left > 0)
        m_strTimeLeft = RemainingTimeText(left);
    if (!m_strTimeElapsed.isEmpty())
        ShowFitted(m_lblTimeElapsed, m_strTimeElapsed);
    if (!m_strTimeLeft.isEmpty())
        ShowFitted(m_lblTimeLeft, m_strTimeLeft);
}

void ScanResults::ProcessInfo(const QString& text)
{
    ShowFitted(m_lblScanStatus, text);
}

void ScanResults::OnScanFileStatus(const QString& text)
{
    ShowFitted(m_lblScanStatus, text);
}

// The flag is ignored: the counts are read from pApp at each call, the same ones ScanThread::run
// puts in its closing summary.
void ScanResults::SetStatusMsg_NTFS(bool)
{
    ShowFitted(m_lblFilesFound, pApp.GetSizeString(static_cast<long long>(pApp.m_nBytesFound),
                                                   static_cast<unsigned long>(pApp.m_nFilesFound),
                                                   static_cast<unsigned long>(pApp.m_nFoldersFound)));
}

// A phase other than 1 or 2 leaves the heading as it is.
void ScanResults::OnPhaseMsgStart(unsigned int phase)
{
    if (phase == 1)
        SetHeadingText(tr("Software is searching critical information."),
                       tr("Please wait."));
    else if (phase == 2)
        SetHeadingText(tr("Software is looking for critical information."),
                       tr("Please wait."));
}

void ScanResults::OnPhaseMsgEnd()
{
    SetHeadingText(tr("Software is looking for your recoverable files."),
                   tr("This may take some time depending on the size and condition of your storage media."));
}

// Only tells the user; clearing the job's flags is left to ScanThread::run.
void ScanResults::FailedToScan()
{
    pApp.ShowMessage(2, tr("Failed to scan encrypted drive."),
                     tr("Failed to validate the structure of APFS encrypted drive. Either the drive structure is "
                        "corrupted or the password is invalid."));
}
