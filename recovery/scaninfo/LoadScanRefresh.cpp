// The Load Scan window while the program's drive list is refreshed: the list
// and the buttons held, a notice of the wait, then the page as it was.
#include "recovery/scaninfo/LoadScanWindow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/scaninfo/LoadScanText.h"
#include "recovery/widgets/ScanAnimation.h"

#include <QLabel>
#include <QMovie>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

using LoadScanText::HelveticaNeue;
using LoadScanText::Tr;

bool LoadScanWindow::Refreshing() const
{
    return m_threadLoad.isRunning() || (isVisible() && pApp.m_bDriveListRefreshing);
}

void LoadScanWindow::SetListInert(bool inert)
{
    QPalette palette = m_pSavedScanList->palette();
    QColor base = palette.color(QPalette::Base);
    base.setAlpha(inert ? 0 : 255);
    palette.setColor(QPalette::Base, base);
    m_pSavedScanList->setPalette(palette);
    m_pSavedScanList->setAlternatingRowColors(!inert);
    m_pSavedScanList->setSelectionMode(inert ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    // An inert list would still move its focus frame to a clicked row, which
    // then looks chosen while Recover keeps the selected one: it takes no
    // click at all.
    m_pSavedScanList->setEnabled(!inert);
}

void LoadScanWindow::SetControlsEnabled(bool enabled)
{
    for (QPushButton* b : {m_pBackButton, m_pForwardButton, m_pRecoverButton, m_pAddButton, m_pRemoveButton,
                           m_pResetButton, m_pSettingsButton, m_pResumeButton})
        b->setEnabled(enabled);
}

void LoadScanWindow::ShowRefreshing(const QString& status)
{
    SetControlsEnabled(false);
    SetListInert(true);
    RestartScanAnimation(m_pMovie, this, m_pAnimationLabel);
    m_pAnimationLabel->show();
    m_pStatusLabel->setText(status);
    m_pStatusLabel->setFont(HelveticaNeue(13));
    m_pStatusLabel->show();
}

void LoadScanWindow::EndRefreshing()
{
    SetControlsEnabled(true);
    m_pStatusLabel->hide();
    m_pStatusLabel->clear();
    m_pAnimationLabel->hide();
    if (m_pMovie)
        m_pMovie->stop();
    SetListInert(false);
}

void LoadScanWindow::OnRefreshingList()
{
    ShowRefreshing(QStringLiteral("   ")
                   + (m_bReopenPending ? Tr("Checking connected drives...") : Tr("Refreshing list...")));
}

void LoadScanWindow::EnableWidget()
{
    EndRefreshing();
    if (!m_bReopenPending && !m_threadLoad.isRunning())
        GetInitialInfo();
}

void LoadScanWindow::OnWidgetDisable()
{
    if (!isVisible())
        return;
    pApp.m_bDriveListRefreshing = 1;
    ShowRefreshing(QStringLiteral("   ") + Tr("Refreshing Drive List, Please wait...") + QStringLiteral("   "));
}

void LoadScanWindow::OnLoadingDrive()
{
    if (!isVisible())
        return;
    EndRefreshing();
    pApp.m_bDriveListRefreshing = 0;
}

void LoadScanWindow::OnRefreshedShow()
{
    // The thread reported from its last statement: once it has ended, the
    // list and its buttons take clicks again.
    m_threadLoad.wait();
    if (!m_bReopenPending)
        EnableWidget();
    else
        OpenScanInformation();
    m_bReopenPending = false;
}

