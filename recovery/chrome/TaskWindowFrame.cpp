/*
 * Builds the window of a single task: the shared title bar on top, a grey page with heading and
 * notice below it. Heading and notice are held as untranslated strings and looked up again on a
 * language change. Leaving goes through OnBack(), which hands over to the opening page by a signal
 * before it closes the window.
 */
#include "recovery/chrome/TaskWindowFrame.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/FramelessDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TaskWindowFrame::TaskWindowFrame(const char* context, const char* formName, const char* heading, QWidget* parent)
    : MainWindowFrame(TaskWindow, parent), m_context(context), m_heading(heading)
{
    setObjectName(QLatin1String(formName));
    resize(kSize);
    setMinimumSize(kSize);
    QPalette white = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        white.setColor(group, QPalette::Base, Qt::white);
        white.setColor(group, QPalette::Window, Qt::white);
    }
    setPalette(white);
    setAutoFillBackground(true);
    MoveCenter();
    // The order matters: the title bar makes the Settings and Resume buttons on which the next two
    // calls hang their menus, the Back button connected after them, and the strip placed in the
    // layout below. OtherProductsOptions() is not called, as the title bar of a TaskWindow has no
    // place for More Tools.
    CreateTitlebarLayout();
    CreateMenuSettings();
    CreateResumeAction();
    connect(m_pBackButton, &QPushButton::clicked, this, &TaskWindowFrame::OnBack);

    auto* page = new QLabel;
    page->setObjectName(QStringLiteral("OptionPage"));
    page->setAutoFillBackground(true);
    QPalette body = page->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        body.setColor(group, QPalette::Window, QColor(96, 96, 109));
    page->setPalette(body);
    m_pHeadingLabel = new QLabel(QCoreApplication::translate(m_context, m_heading));
    m_pHeadingLabel->setObjectName(QStringLiteral("m_pHeadingLabel"));
    m_pHeadingLabel->setAlignment(Qt::AlignCenter);
    DressWhiteText(m_pHeadingLabel, 22);
    m_pNoticeLabel = new QLabel;
    m_pNoticeLabel->setObjectName(QStringLiteral("m_pNoticeLabel"));
    m_pNoticeLabel->setAlignment(Qt::AlignCenter);
    m_pNoticeLabel->setWordWrap(true);
    DressWhiteText(m_pNoticeLabel, 13);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 20, 20, 20);
    pageLayout->addWidget(m_pHeadingLabel);
    pageLayout->addWidget(m_pNoticeLabel, 1);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pTitleBarStrip);
    layout->addWidget(page, 1);
    setCentralWidget(central);
}

void TaskWindowFrame::OnBack()
{
    // Stored before the signal, so a page that restores the shared geometry in its slot already
    // finds this window's place and size.
    SaveWindowGeometry(this);
    pApp.m_pCurrentDrive = nullptr;
    // The page shows before this window closes, so the application never
    // stands without a window.
    emit OnGoBack();
    close();
}

void TaskWindowFrame::SetDescription(const char* description)
{
    // Only the pointer is kept, for changeEvent() to translate again, so the text must live as
    // long as the window, as a string literal does.
    m_description = description;
    m_pNoticeLabel->setText(QCoreApplication::translate(m_context, m_description));
}

void TaskWindowFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        RetranslateChrome();
        RetranslateToolTips();
        m_pHeadingLabel->setText(QCoreApplication::translate(m_context, m_heading));
        // Null until SetDescription() has been called.
        if (m_description)
            m_pNoticeLabel->setText(QCoreApplication::translate(m_context, m_description));
    }
    MainWindowFrame::changeEvent(event);
}
