#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/results/RepairedSave.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/PreviewPicture.h"
#include "photorepair/workflow/RepairStatus.h"

#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

// An output of the run that is worth saving: every result row except the copy
// of a photo the run did not mend.
bool BrowseRepair::IsSaveable(const QTreeWidgetItem* row)
{
    const int outcome = row->data(0, RepairRole::Outcome).toInt();
    return row->text(4).toInt() == RepairStatus::Result && outcome != RepairOutcome::DataDamaged &&
           outcome != RepairOutcome::TablesDamaged;
}

// A click previews the output the row stands for, read from its real path;
// the preview never changes or removes it.
void BrowseRepair::ShowResultTicks()
{
    int checked = 0;
    int results = 0;
    for (QTreeWidgetItemIterator it(m_treeRepairList); *it; ++it) {
        if (!IsSaveable(*it))
            continue;
        ++results;
        if ((*it)->checkState(0) == Qt::Checked)
            ++checked;
    }
    SaveRepairBtn_2->setEnabled(checked > 0);
    checkBox1_2->setCheckState(checked == 0 ? Qt::Unchecked
                                            : (checked == results ? Qt::Checked : Qt::PartiallyChecked));
}

void BrowseRepair::OnItemClicked(QTreeWidgetItem* item, int)
{
    if (!item || m_bRunActive)
        return;
    ShowResultTicks();

    const QString path = OutputPathOf(item);
    if (path.isEmpty()) {
        item->setExpanded(!item->isExpanded());
        ShowPreviewPlaceholder();
        return;
    }
    const QImage picture = LoadPreviewPicture(path, m_app.RunSubfolder(QStringLiteral("Preview")));
    if (item->text(4).toInt() != RepairStatus::Result || picture.isNull()) {
        ShowPreviewPlaceholder();
        return;
    }
    ShowPreview(picture);
}

// A picture smaller than the view keeps its own size; a larger one is
// scaled down to fit, keeping its proportions.
void BrowseRepair::ShowPreview(const QImage& picture)
{
    constexpr int kWidth = 400;
    constexpr int kHeight = 290;
    graphicsView->setFixedSize(kWidth, kHeight);
    const QPixmap pixmap = QPixmap::fromImage(picture.convertToFormat(QImage::Format_RGB16));
    QGraphicsScene* old = graphicsView->scene();
    auto* scene = new QGraphicsScene(graphicsView);
    Preview_Label->hide();
    // Shown first: a view never shown has not laid out its viewport yet, and
    // fitting to it would shrink the window's first preview to a sliver.
    graphicsView->show();
    if (picture.width() < kWidth && picture.height() < kHeight) {
        scene->addPixmap(pixmap);
        graphicsView->setScene(scene);
        graphicsView->resetTransform();
    } else {
        scene->addPixmap(pixmap.scaled(kWidth, kHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        graphicsView->setScene(scene);
        // Stretching the scene over the view would distort every picture
        // whose proportions differ from the view's.
        graphicsView->fitInView(scene->sceneRect(), Qt::KeepAspectRatio);
    }
    delete old;
}

// The picture `stem` of the interface language on the preview area; with no
// language set it keeps the picture it has.
void BrowseRepair::SetLanguagePicture(const QString& stem)
{
    const std::pair<bool, const char*> languages[] = {
        {m_app.bEnLocale, "en"}, {m_app.bFrenchLocale, "fr"}, {m_app.bItalian, "it"}, {m_app.bSpanish, "es"},
        {m_app.bGermanLocale, "de"}, {m_app.bChinese, "cn"}, {m_app.bJapanese, "ja"}};
    for (const auto& [set, code] : languages) {
        if (set) {
            Preview_Label->setPixmap(QPixmap(":/res/" + stem + QLatin1String(code) + ".png"));
            return;
        }
    }
}

// The no-preview picture of the interface language, over the hidden view.
void BrowseRepair::ShowPreviewPlaceholder()
{
    SetLanguagePicture(QStringLiteral("preview"));
    graphicsView->hide();
    Preview_Label->show();
}

// The space bar ticks nothing in the result list: a tick is a click on its box.
bool BrowseRepair::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_treeRepairList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Select All of the results ticks or unticks every output; Save is offered
// only while an output is ticked, so a run without outputs offers none.
void BrowseRepair::OnSaveCheckBoxbtnClicked(bool checked)
{
    m_app.m_bRefApplyToAll = 0;
    checkBox1_2->setTristate(false);
    checkBox1_2->setChecked(checked);
    bool anyTicked = false;
    for (QTreeWidgetItemIterator it(m_treeRepairList); *it; ++it) {
        if (!IsSaveable(*it))
            continue;
        (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        anyTicked = anyTicked || checked;
    }
    SaveRepairBtn_2->setEnabled(anyTicked);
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
    // A save that could not write everything chosen has not saved the
    // results: Back must still ask before it clears what was not written.
    if (!outcome.failedFiles.isEmpty() || !outcome.failedFolders.isEmpty())
        m_bResultsSaved = false;
    else if (outcome.copied > 0)
        m_bResultsSaved = true;
    bool anyChecked = false;
    for (QTreeWidgetItemIterator it(m_treeRepairList); *it; ++it)
        anyChecked = anyChecked || (*it)->checkState(0) == Qt::Checked;
    SaveRepairBtn_2->setEnabled(anyChecked);
    if (!anyChecked)
        checkBox1_2->setChecked(false);
}
