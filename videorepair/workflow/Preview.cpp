// Preview of a repaired video through the helper in the bundle.
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"

#include <QFileInfo>
#include <QLabel>

void VideoRepairWindow::OnDoubleClicked(QTreeWidgetItem* item, int)
{
    if (!item || item->text(ColRepairing) != QLatin1String("1"))
        return;
    OnPreviewVideoFile(item->text(ColPath));
}

void VideoRepairWindow::OnPreviewVideoFile(QString path)
{
    // One preview at a time: the previous helper ends before the next starts.
    m_PreviewThread.EndHelper();
    if (QFileInfo(path).fileName().endsWith(QLatin1String(".f4v"), Qt::CaseInsensitive)) {
        demoDlg1->label_2->setText(tr("\nPreview not supported for this file type."));
        demoDlg1->setModal(true);
        demoDlg1->show();
        return;
    }
    m_PreviewThread.SetInitialSettings(strPreviewerPath, path);
    m_PreviewThread.start(QThread::InheritPriority);
}
