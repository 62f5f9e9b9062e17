#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "platform/bundle/BundleLauncher.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

// More Tools: the photo-recovery and video-repair programs of the suite. An
// entry whose bundle holds no program is shown disabled.
void BrowseRepair::CreateMoreToolsMenu()
{
    m_MoreToolsButton->setFont(QFont(QStringLiteral("Segoe UI"), 11));
    m_MoreToolsButton->setStyleSheet(
        QStringLiteral("QPushButton{border:none; background:transparent;}QPushButton:hover {border:none;}"
                       "QPushButton:pressed { border:none;}QPushButton:disabled { border:none;}"));
    auto* menu = new QMenu(m_MoreToolsButton);
    menu->setObjectName(QStringLiteral("MoreToolsMenu"));
    m_VovirUdarorudAction = new QAction(menu);
    m_VovirUdarorudAction->setIcon(QIcon(QStringLiteral(":/res/Recover-Photo.png")));
    m_VideoRepairAction = new QAction(menu);
    m_VideoRepairAction->setIcon(QIcon(QStringLiteral(":/res/video-repair.png")));
    for (QAction* action : {m_VovirUdarorudAction, m_VideoRepairAction})
        action->setFont(QFont(QStringLiteral("Segoe UI"), 11));
    m_VovirUdarorudAction->setEnabled(!BundleExecutable(m_app.m_VovirUdarorudAppPath).isEmpty());
    m_VideoRepairAction->setEnabled(!BundleExecutable(m_app.m_VideoRepairAppPath).isEmpty());
    menu->addSeparator();
    menu->addAction(m_VovirUdarorudAction);
    menu->addSeparator();
    menu->addAction(m_VideoRepairAction);
    m_MoreToolsButton->setMenu(menu);
    connect(m_VovirUdarorudAction, &QAction::triggered, this, &BrowseRepair::LaunchVovirUdarorud);
    connect(m_VideoRepairAction, &QAction::triggered, this, &BrowseRepair::LaunchVideoRepair);
}

void BrowseRepair::LaunchVideoRepair()
{
    LaunchSibling(m_app.m_VideoRepairAppPath);
}

void BrowseRepair::LaunchVovirUdarorud()
{
    LaunchSibling(m_app.m_VovirUdarorudAppPath);
}

// The sibling's launcher passes its own start marker. Once it has started,
// this program ends through its normal close: the worker is stopped and
// waited for and the run folder wiped, without the exit question. When it
// cannot start, this program stays.
void BrowseRepair::LaunchSibling(const QString& bundle)
{
    const QString program = BundleExecutable(bundle);
    if (program.isEmpty() || !m_startDetached(program, {}))
        return;
    m_bLeavingForSibling = true;
    close();
}
