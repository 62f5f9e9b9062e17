#pragma once

#include "platform/tools/ToolRunner.h"

#include <gtest/gtest.h>

// Runs a fixture's set-up (where asked) and tear-down with a marker stand-in
// for the disk tool in place, and checks the marker is still there after: a
// test that replaces the stand-in must leave the one it found, so that the
// tests after it in the same program still have it.
template <class Fixture>
void ExpectTheDiskToolLeftAsFound(bool runSetUp)
{
    const QString tool = QStringLiteral("diskutil");
    const ToolRunner::StandIn before = ToolRunner::StandInOf(tool);
    ToolRunner::SetStandIn(tool, [](const QStringList&) { return ToolOutput::Printed(QStringLiteral("found before\n")); });
    {
        struct Probe : Fixture
        {
            void TestBody() override {}
            void Run(bool setUp)
            {
                if (setUp)
                    this->SetUp();
                this->TearDown();
            }
        } probe;
        probe.Run(runSetUp);
    }
    EXPECT_EQ(ToolRunner::Run(tool, {QStringLiteral("list")}).FirstLine(), QStringLiteral("found before"));
    ToolRunner::SetStandIn(tool, before);
}
