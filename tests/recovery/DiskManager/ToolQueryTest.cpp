#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/ToolQuery.h"

#include <gtest/gtest.h>

namespace {

// A marker keeps exactly the lines a "| grep" for it keeps, whatever the
// answer's line ends and wherever the marker stands in the answer.
TEST(ToolQuery, MarkerKeepsTheLinesAGrepKeeps)
{
    struct Case
    {
        const char* answer;
        const char* marker;
        QStringList kept;
    };
    const Case cases[] = {
        {"Mounted: Yes\nName: a\n", "Mounted:", {"Mounted: Yes"}},
        {"Name: a\nMounted: No", "Mounted:", {"Mounted: No"}},
        {"a Mounted: 1\nb\nc Mounted: 2\n", "Mounted:", {"a Mounted: 1", "c Mounted: 2"}},
        {"x: y\r\nMounted: Yes\r\nz\r\n", "Mounted:", {"Mounted: Yes"}},
        {"Mounted: Mounted: twice\n", "Mounted:", {"Mounted: Mounted: twice"}},
        {"mounted: lower\n", "Mounted:", {}},
        {"", "Mounted:", {}},
        {"Mounted\n", "Mounted\nName", {}},
        {"\n\nMounted\n\n", "Mounted", {"Mounted"}},
    };
    const QString tool = QStringLiteral("toolquery-test-answer");
    for (const Case& c : cases) {
        const QString answer = QString::fromUtf8(c.answer);
        ToolRunner::SetStandIn(tool, [answer](const QStringList&) { return ToolOutput::Printed(answer); });
        EXPECT_EQ(QueryLines(tool, {}, QString::fromUtf8(c.marker)), c.kept) << c.answer;
        // value(0) of an empty list is an empty string, so a marker found nowhere must give an
        // empty first line.
        EXPECT_EQ(QueryFirstLine(tool, {}, QString::fromUtf8(c.marker)), c.kept.value(0)) << c.answer;
    }
    ToolRunner::SetStandIn(tool, {});
}

TEST(ToolQuery, NoMarkerKeepsEveryLine)
{
    const QString tool = QStringLiteral("toolquery-test-answer");
    ToolRunner::SetStandIn(tool, [](const QStringList&) { return ToolOutput::Printed(QStringLiteral("a\r\n\nb\n")); });
    // The empty line in the middle counts, but the line end after "b" opens no fourth line.
    EXPECT_EQ(QueryLines(tool, {}), (QStringList{"a", "", "b"}));
    ToolRunner::SetStandIn(tool, {});
}

}  // namespace
