// The first listing of the scanned root folder in the file list.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scan/RootListing.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

static void AddRow(ScanResults* w, const tagNTDIR& e, unsigned int listingCode)
{
    auto* row = new MyRightTreeWidgetItem(w->m_treeRight);
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    const bool folder = e.bAttributes & 0x10;
    const bool deleted = e.bEntryFlags & EntryFlag::Deleted;
    const QString name = FoundEntryName::Text(reinterpret_cast<const QChar*>(e.pName), e.qwEntryId, false);
    row->setText(0, name);
    row->setToolTip(0, name);
    const QIcon icon = w->GetIcon(name, e.bAttributes, e.bEntryFlags);
    if (!icon.isNull())
        row->setIcon(0, icon);
    row->setCheckState(0, e.bTreeCheck == 2   ? Qt::Checked
                          : e.bTreeCheck == 3 ? Qt::PartiallyChecked
                                              : Qt::Unchecked);
    row->setText(1, folder ? (deleted ? ScanResults::tr("Deleted Folder") : ScanResults::tr("Folder"))
                           : (deleted ? ScanResults::tr("Deleted File") : ScanResults::tr("File")));
    row->setText(2, QString::number(e.qwEntryId));
    row->setText(3, QString::number(e.qwParentId));
    row->setText(4, folder ? QStringLiteral("-- ") : w->GetSizeOfItem(e.llFileSize) + QLatin1Char(' '));
    const EntryDates dates = DatesOfEntry(e, listingCode);
    if (dates.noNtfsDates) {
        row->setText(7, QStringLiteral("--  "));
        row->setText(8, QStringLiteral("--  "));
    }
    if (dates.created.isValid()) {
        row->setText(7, EntryDateText(dates.created, pApp.m_bJapanese));
        row->setData(12, Qt::DisplayRole, dates.created);
    }
    if (dates.modified.isValid()) {
        row->setText(8, EntryDateText(dates.modified, pApp.m_bJapanese));
        row->setData(13, Qt::DisplayRole, dates.modified);
    }
    row->setText(11, e.bTreeCheck == 2 ? QStringLiteral("1") : e.bTreeCheck == 3 ? QStringLiteral("2")
                                                                                 : QStringLiteral("0"));
    row->setText(14, folder ? QStringLiteral("0") : QString::number(e.llFileSize));
    row->setText(15, QString::number(e.bFileSystem));
    const QString kind = folder ? (deleted ? QStringLiteral("3") : QStringLiteral("1"))
                                : (deleted ? QStringLiteral("4") : QStringLiteral("2"));
    row->setText(16, kind);
    const QFont font(QStringLiteral("Helvetica Neue"), 13);
    for (int column = 0; column <= 14; ++column) {
        row->setForeground(column, Qt::white);
        row->setFont(column, font);
        row->setSizeHint(column, QSize(22, 22));
        row->setTextAlignment(column, column == 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    w->m_treeRight->scrollToItem(row);
}

void ScanResults::DisplayRootChild()
{
    if (m_bCleaning)
        return;
    QTreeWidgetItem* rootRow = m_treeLeft->topLevelItem(0);
    if (!rootRow)
        return;
    m_treeRight->setIconSize(QSize(16, 16));
    m_treeRight->clear();
    pApp.m_bShowingItems = 1;
    const unsigned long long rootId = rootRow->text(1).toULongLong();
    pApp.m_nCurrentFolderId = rootId;
    RootListingContext context;
    context.rootId = rootId;
    context.rootCode = rootRow->text(8).toUInt();
    context.drive = DriveRecord();
    context.opticalSource = pApp.m_bCDMode;
    context.edition = pApp.m_nEdition;
    const unsigned int listingCode = pApp.m_bCDMode ? 5 : (context.drive ? context.drive->bFileSystem : 0);
    m_treeRight->setSortingEnabled(true);

    m_btnLabService->setEnabled(true);
    m_btnHelp->setEnabled(true);
    for (QPushButton* button : {m_btnSettings, m_btnResume, m_btnBack, m_btnForward, m_btnIconView,
                                m_btnDetailsView, m_btnListView, m_btnCoverFlowView, RecoverButton})
        button->setEnabled(false);

    const QList<tagNTDIR*> children = MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(rootId));
    pApp.m_bStopShowingItems = 0;
    m_btnStopShowing->show();
    m_barShowingItems->show();
    m_barShowingItems->reset();
    m_barShowingItems->setMaximum(children.size());
    m_lblPreview->clear();
    m_lblPreview->show();
    m_lblPreview->setMovie(m_movieLoading);
    m_movieLoading->start();

    for (int i = 0; i < children.size(); ++i) {
        if (pApp.m_bStopShowingItems)
            break;
        const tagNTDIR* child = children.at(i);
        if (!child)
            continue;
        if (i < 11 || i % 100 == 0) {
            m_barShowingItems->setValue(i);
            QCoreApplication::processEvents();
        }
        if (RootChildListed(*child, context))
            AddRow(this, *child, listingCode);
    }

    m_btnStopShowing->hide();
    m_barShowingItems->hide();
    m_treeRight->scrollToTop();
    m_movieLoading->stop();
    m_lblPreview->clear();
    m_lblPreview->setAlignment(Qt::AlignCenter);
    m_lblPreview->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_ClickToPreview.png")));
    for (QPushButton* button : {m_btnLabService, m_btnSettings, m_btnResume, m_btnHelp, m_btnBack, m_btnForward,
                                m_btnIconView, m_btnDetailsView, m_btnListView, m_btnCoverFlowView, RecoverButton})
        button->setEnabled(true);
    pApp.m_bShowingItems = 0;
    if (!children.isEmpty())
        if (auto* header = qobject_cast<CustomHeader*>(m_treeRight->header()))
            header->m_pCheckBox->setCheckState(Qt::Checked);
}
