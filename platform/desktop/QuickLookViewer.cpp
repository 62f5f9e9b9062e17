/*
 * Builds and reads back the command line that carries one file and its facts to the helper
 * program. Both directions share the prefixes below: the file stands first without one, and the
 * facts may follow in any order. A panel is made only once every argument has been recognised.
 */
#include "platform/desktop/QuickLookViewer.h"

#include "platform/desktop/PreviewPanel.h"

#include <QFileInfo>

namespace {

const QLatin1String kName("--name=");
const QLatin1String kSize("--size=");
const QLatin1String kCreated("--created=");
const QLatin1String kModified("--modified=");

} // namespace

QStringList QuickLookViewerArguments(const QString& file, const QString& name, const PreviewFacts& facts)
{
    QStringList arguments{file};
    const std::pair<QLatin1String, QString> given[] = {
        {kName, name}, {kSize, facts.size}, {kCreated, facts.created}, {kModified, facts.modified}};
    // An empty fact is left out, so the reader keeps its default empty string.
    for (const auto& fact : given)
        if (!fact.second.isEmpty())
            arguments << fact.first + fact.second;
    return arguments;
}

PreviewPanel* OpenQuickLookViewer(const QStringList& arguments)
{
    if (arguments.isEmpty() || !QFileInfo(arguments.first()).isFile())
        return nullptr;
    QString name;
    PreviewFacts facts;
    for (const QString& argument : arguments.mid(1)) {
        const std::pair<QLatin1String, QString*> known[] = {
            {kName, &name}, {kSize, &facts.size}, {kCreated, &facts.created}, {kModified, &facts.modified}};
        bool taken = false;
        // "--size=4 KB" puts "4 KB" into facts.size; a repeated prefix overwrites the earlier
        // value.
        for (const auto& fact : known)
            if (argument.startsWith(fact.first)) {
                *fact.second = argument.mid(fact.first.size());
                taken = true;
            }
        if (!taken)
            return nullptr;
    }
    auto* panel = new PreviewPanel;
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->ShowFile(arguments.first(), name, facts);
    panel->show();
    panel->raise();
    panel->activateWindow();
    return panel;
}
