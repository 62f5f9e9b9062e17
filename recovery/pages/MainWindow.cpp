#include "recovery/pages/MainWindow.h"

#include "recovery/core/GlobalApp.h"

#include <QLabel>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(pApp.m_strProductTitle);
    resize(720, 480);
    auto* title = new QLabel(tr("Select What To Recover"), this);
    title->setObjectName(QStringLiteral("TitleLabel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
}
