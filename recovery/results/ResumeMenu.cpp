#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QAction>
#include <QPushButton>

// The Resume menu of the tool bar. Loading a scan and the image commands are
// offered from the start pages; here they stand disabled, as on every
// results window.
void ScanResults::CreateResumeAction()
{
    m_actSaveScan = new QAction(tr("Save Scan"), this);
    m_actLoadScan = new QAction(tr("Load Scan"), this);
    m_actCreateImage = new QAction(tr("Create Image"), this);
    m_actLoadImage = new QAction(tr("Load Image"), this);
    m_actExportFileList = new QAction(tr("Export File List"), this);
    m_menuResume = new PopupMenu(m_btnResume, this);
    m_menuResume->setObjectName(QStringLiteral("m_menuResume"));
    m_menuResume->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    m_menuResume->addAction(m_actSaveScan);
    m_menuResume->addAction(m_actLoadScan);
    m_menuResume->addSeparator();
    m_menuResume->addAction(m_actCreateImage);
    m_menuResume->addAction(m_actLoadImage);
    m_menuResume->addSeparator();
    m_menuResume->addAction(m_actExportFileList);
    m_btnResume->setMenu(m_menuResume);
    for (QAction* action : {m_actLoadScan, m_actCreateImage, m_actLoadImage})
        action->setEnabled(false);
    // The photo edition has no file list export.
    const bool dataEdition = pApp.m_nEdition == 16;
    m_actExportFileList->setVisible(dataEdition);
    m_actExportFileList->setEnabled(dataEdition);
    connect(m_actSaveScan, &QAction::triggered, this, &ScanResults::OnSaveScanWindow);
    connect(m_actExportFileList, &QAction::triggered, this, &ScanResults::OnSaveInHTMLWindow);
}
