/*
 * Prints an ioreg listing built from the current disk facts, and enters the disk tools in the
 * runner's table under their command names, where a later insert under the same name would replace
 * the earlier one.
 */
#include "platform/tools/DiskToolStandIns.h"

#include "platform/disk/DiskFacts.h"

ToolOutput IoregStandIn(const QStringList& args)
{
    ToolOutput output;
    output.started = true;
    if (args.value(0) != QLatin1String("-l")) {
        output.exitCode = 1;
        output.text = "ioreg: only \"-l\" is available on this system\n";
        return output;
    }
    output.exitCode = 0;
    // Every disk prints both properties, so that models and serial numbers
    // pair by their order in the listing.
    QString text;
    for (const DiskFact& fact : DiskFacts::Current()) {
        // A disk without a model is left out whole, while an empty serial number still prints its
        // line; a lone line would shift each later pair.
        if (!fact.whole || fact.model.isEmpty())
            continue;
        text += QStringLiteral("    | |   |   \"Model\" = \"%1\"\n").arg(fact.model);
        text += QStringLiteral("    | |   |   \"Serial Number\" = \"%1\"\n").arg(fact.serial);
    }
    output.text = text.toUtf8();
    return output;
}

void RegisterDiskToolStandIns(QHash<QString, ToolRunner::StandIn>& standIns)
{
    standIns.insert(QStringLiteral("diskutil"), DiskutilStandIn);
    standIns.insert(QStringLiteral("ioreg"), IoregStandIn);
    standIns.insert(QStringLiteral("gpt"), GptStandIn);
    standIns.insert(QStringLiteral("fdisk"), FdiskStandIn);
    standIns.insert(QStringLiteral("pdisk"), PdiskStandIn);
}
