#include "recovery/pages/MainWindow.h"

#include "recovery/chrome/DefaultBrowser.h"
#include "recovery/chrome/HelpLinks.h"
#include "recovery/chrome/SystemProbes.h"
#include "recovery/core/GlobalApp.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : MainWindowFrame(WhatToRecoverPage, parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(720, 480);
    MoveCenter();
    OtherProductsOptions();
    CreateTitlebarLayout();
    CreateMenuSettings();
    CreateResumeAction();
    // This page exists only when it is the first page: it builds the process's
    // menu bar and looks up the browser.
    CreateMenu();
    CreateMenuBar();
    AllocMemory();
    GetDefaultBrowser();
    if (!VersionRecordExists())
        ApplicationInfoSettings();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    auto* title = new QLabel(tr("Select What To Recover"), central);
    title->setObjectName(QStringLiteral("TitleLabel"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTitleBarStrip);
    layout->addWidget(title, 1, Qt::AlignCenter);
    setCentralWidget(central);
}

QString MainWindow::HelpPageFile() const
{
    return QLatin1String(kWhatToRecoverHelp);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateChrome();
    MainWindowFrame::changeEvent(event);
}
