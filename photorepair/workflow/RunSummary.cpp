// The closing notice's account of a run: how many of its photos were
// repaired, and by name those that were not, or needed nothing.

#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/workflow/RepairStatus.h"

#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// What became of one photo: its main row's outcome, or for a photo without
// one, whether it was stopped or failed.
enum class Fate { Repaired, PartlyRepaired, TablesLeftDamaged, NoDamage, NotRepaired, Stopped };

Fate FateOf(const QTreeWidgetItem* row)
{
    const int status = row->text(4).toInt();
    if (status == RepairStatus::Stopped)
        return Fate::Stopped;
    if (status != RepairStatus::Repaired)
        return Fate::NotRepaired;
    for (int i = 0; i < row->childCount(); ++i) {
        switch (row->child(i)->data(0, RepairRole::Outcome).toInt()) {
        case RepairOutcome::Rebuilt:
            return Fate::Repaired;
        case RepairOutcome::RebuiltDataDamaged:
            return Fate::PartlyRepaired;
        case RepairOutcome::RebuiltTablesDamaged:
            return Fate::TablesLeftDamaged;
        case RepairOutcome::NoDamage:
            return Fate::NoDamage;
        case RepairOutcome::DataDamaged:
            return Fate::NotRepaired;
        default:
            break;
        }
    }
    return Fate::NotRepaired;
}

} // namespace

QString BrowseRepair::RunSummary(bool* allRepaired) const
{
    QHash<int, QStringList> named;
    int repaired = 0;
    int total = 0;
    for (int id : m_runRows) {
        const QTreeWidgetItem* row = m_inputRows.value(id);
        if (!row)
            continue;
        ++total;
        const Fate fate = FateOf(row);
        if (fate == Fate::Repaired)
            ++repaired;
        else
            named[static_cast<int>(fate)] << row->text(0);
    }
    // A long list would push the dialog off the screen; the rows name them all.
    const auto names = [](const QStringList& list) {
        constexpr int kNamed = 3;
        QString text = QStringList(list.mid(0, kNamed)).join(QStringLiteral(", "));
        if (list.size() > kNamed)
            text += ' ' + tr("and %1 more").arg(list.size() - kNamed);
        return text;
    };
    *allRepaired = total > 0 && repaired == total;
    QStringList lines;
    lines << tr("Repaired: %1 of %2 photos.").arg(repaired).arg(total);
    const std::pair<Fate, QString> kinds[] = {
        {Fate::PartlyRepaired, tr("Header repaired, picture data still damaged: %1")},
        {Fate::TablesLeftDamaged, tr("Header partly repaired, tables still damaged: %1")},
        {Fate::NotRepaired, tr("Not repaired: %1")},
        {Fate::NoDamage, tr("No damage found, nothing rebuilt: %1")},
        {Fate::Stopped, tr("Stopped before repair: %1")},
    };
    for (const auto& kind : kinds) {
        const QStringList list = named.value(static_cast<int>(kind.first));
        if (!list.isEmpty())
            lines << kind.second.arg(names(list));
    }
    return lines.join('\n');
}

QStringList BrowseRepair::UnrepairedNames() const
{
    QList<int> ids = m_inputRows.keys();
    std::sort(ids.begin(), ids.end());
    QStringList names;
    for (int id : ids) {
        const Fate fate = FateOf(m_inputRows.value(id));
        if (fate == Fate::NotRepaired || fate == Fate::Stopped)
            names << m_inputRows.value(id)->text(0);
    }
    return names;
}
