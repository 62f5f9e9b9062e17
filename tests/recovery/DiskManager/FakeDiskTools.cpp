#include "tests/recovery/DiskManager/FakeDiskTools.h"

#include "platform/tools/DiskToolStandIns.h"
#include "platform/tools/MacToolStandIns.h"

FakeDiskTools::FakeDiskTools() : m_calls(std::make_shared<QStringList>()) {}

FakeDiskTools::~FakeDiskTools()
{
    QHash<QString, ToolRunner::StandIn> originals;
    RegisterMacToolStandIns(originals);
    for (const QString& program : qAsConst(m_programs))
        ToolRunner::SetStandIn(program, originals.value(program));
}

void FakeDiskTools::Set(const QString& program, Answer answer)
{
    m_programs << program;
    auto calls = m_calls;
    ToolRunner::SetStandIn(program, [program, answer, calls](const QStringList& args) {
        *calls << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
        return ToolOutput::Printed(answer(args));
    });
}

void FakeDiskTools::SetDiskutil(const QHash<QString, QString>& pages)
{
    Set(QStringLiteral("diskutil"), [pages](const QStringList& args) {
        if (args.value(0) == QLatin1String("info"))
            return pages.value(args.value(1));
        // Two words are tried before one: "list disk0" falls back to the "list" page.
        return pages.value(args.mid(0, 2).join(QLatin1Char(' ')), pages.value(args.value(0)));
    });
}
