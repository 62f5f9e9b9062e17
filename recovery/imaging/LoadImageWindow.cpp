#include "recovery/imaging/LoadImageWindow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/Switches.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

LoadImageWindow::LoadImageWindow(QWidget* parent)
    : TaskWindowFrame("LoadImageWindow", "LoadImageWin", "Load Image", parent),
      m_pDeepScanFrame(new QFrame),
      m_pDeepScanSwitch(new DeepScanSwitch(m_pDeepScanFrame)),
      m_pDeepScanLabel(new QLabel(tr("Deep Scan"), m_pDeepScanFrame))
{
    m_pDeepScanFrame->setObjectName(QStringLiteral("m_pDeepScanFrame"));
    m_pDeepScanSwitch->setObjectName(QStringLiteral("m_pDeepScanSwitch"));
    m_pDeepScanSwitch->setOrientation(Qt::Horizontal);
    m_pDeepScanSwitch->setFixedSize(50, 22);
    DressWhiteText(m_pDeepScanLabel, 13);
    auto* row = new QHBoxLayout(m_pDeepScanFrame);
    row->addStretch(1);
    row->addWidget(m_pDeepScanSwitch);
    row->addWidget(m_pDeepScanLabel);
    row->addStretch(1);
    m_pHeadingLabel->parentWidget()->layout()->addWidget(m_pDeepScanFrame);
}

QString LoadImageWindow::HelpPageFile() const
{
    return QStringLiteral("Load_Image.htm");
}

void LoadImageWindow::OnSetSliderInit()
{
    pApp.m_bDeepScanDrivePage = 0;
    m_pDeepScanSwitch->setValue(0);
}

void LoadImageWindow::OnSetSliderImage()
{
    // The caption is lit while the toggle stands on.
    m_pDeepScanLabel->setEnabled(m_pDeepScanSwitch->value() >= 50);
}

void LoadImageWindow::OnSliderFrameInit()
{
    m_pDeepScanFrame->hide();
}

void LoadImageWindow::GetImageList()
{
    // Disk images cannot be scanned yet: the window says so instead of listing them.
    ShowNotAvailable();
}
