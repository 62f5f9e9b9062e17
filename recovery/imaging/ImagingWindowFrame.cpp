#include "recovery/imaging/ImagingWindowFrame.h"

#include "recovery/core/GlobalApp.h"

#include <QCloseEvent>
#include <QCoreApplication>

void ImagingWindowFrame::OnClose()
{
    close();
}

void ImagingWindowFrame::OnBack()
{
    m_bGoingBack = true;
    TaskWindowFrame::OnBack();
    m_bGoingBack = false;
}

void ImagingWindowFrame::closeEvent(QCloseEvent* event)
{
    // Back, and leaving for a sibling program, decided the close already.
    if (m_bGoingBack || m_bQuitting) {
        event->accept();
        return;
    }
    // Ending the event loop now would cut a copy, a scan or a drive-list
    // rebuild short: an image half written, records freed under a thread.
    if (pApp.m_bThreadBusy || IsBusy()) {
        event->ignore();
        return;
    }
    const QString question = pApp.m_nEdition == 32 ? tr("Do you want to close Zuderaz Photo Recovery?")
                                                   : tr("Do you want to close Zuderaz Data Recovery?");
    // Only Yes closes: a question dismissed without an answer keeps the
    // window, as the program would otherwise run on without one.
    if (!AskCloseQuestion(question) || (OffersConsultation() && !ConsultBeforeQuitting())) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}
