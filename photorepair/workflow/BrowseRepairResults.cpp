#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/results/RepairedSave.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/RepairStatus.h"
#include "platform/PreviewPanel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// A click previews the output the row stands for, read from its real path;
// the preview never changes or removes it.
void BrowseRepair::OnItemClicked(QTreeWidgetItem* item, int)
{
    if (!item || m_bRunActive)
        return;
    int checked = 0;
    int results = 0;
    for (QTreeWidgetItemIterator it(m_treeRepairList); *it; ++it) {
        if ((*it)->text(4).toInt() != RepairStatus::Result)
            continue;
        ++results;
        if ((*it)->checkState(0) == Qt::Checked)
            ++checked;
    }
    SaveRepairBtn_2->setEnabled(checked > 0);
    checkBox1_2->setCheckState(checked == 0 ? Qt::Unchecked
                                            : (checked == results ? Qt::Checked : Qt::PartiallyChecked));

    const QString path = OutputPathOf(item);
    if (path.isEmpty()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("HEIC")) {
        auto* panel = new PreviewPanel(this);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->ShowFile(path);
        panel->show();
        return;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        Preview_Label->setText(tr("No preview available."));
        return;
    }
    Preview_Label->setPixmap(QPixmap::fromImage(
        picture.scaled(Preview_Label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void BrowseRepair::OnThumbnailHideChkBox(bool show)
{
    for (QTreeWidgetItemIterator it(m_treeRepairList); *it; ++it) {
        if ((*it)->text(1) == tr("Thumbnail"))
            (*it)->setHidden(!show);
    }
}

void BrowseRepair::SaveImage()
{
    const SaveOutcome outcome = m_save->SaveImage(m_treeRepairList);
    if (outcome.copied > 0)
        m_bResultsSaved = true;
    bool anyChecked = false;
    for (QTreeWidgetItemIterator it(m_treeRepairList); *it; ++it)
        anyChecked = anyChecked || (*it)->checkState(0) == Qt::Checked;
    SaveRepairBtn_2->setEnabled(anyChecked);
    if (!anyChecked)
        checkBox1_2->setChecked(false);
}
