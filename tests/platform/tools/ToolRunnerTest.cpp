#include "platform/bundle/BundleLauncher.h"
#include "platform/tools/ToolRunner.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

TEST(ToolRunner, PassesArgumentsUnchangedWithoutAShell)
{
    // Quotes, blanks and shell characters reach the program as they are.
    const QString tricky = QStringLiteral("it's $HOME; `rm -rf x` | cat > y");
    // The format %s adds no newline, so the output must equal the argument exactly. A shell in
    // between would have expanded $HOME and split the text at the semicolon and the pipe.
    const ToolOutput output = ToolRunner::Run(QStringLiteral("printf"), {QStringLiteral("%s"), tricky});
    ASSERT_TRUE(output.started);
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(output.text), tricky);
}

TEST(ToolRunner, MergesErrorOutputAndReportsExitCode)
{
    const ToolOutput output = ToolRunner::Run(QStringLiteral("ls"), {QStringLiteral("/no/such/folder")});
    ASSERT_TRUE(output.started);
    EXPECT_NE(output.exitCode, 0);
    // ls prints this message on standard error, so finding it in the text shows that both streams
    // are merged.
    EXPECT_TRUE(output.FirstLine().startsWith(QLatin1String("ls: "))) << output.text.constData();
}

TEST(ToolRunner, MissingProgramIsNotStartedAndPrintsNothing)
{
    const ToolOutput output = ToolRunner::Run(QStringLiteral("no-such-tool-zdrz"), {});
    EXPECT_FALSE(output.started);
    EXPECT_TRUE(output.text.isEmpty());
    EXPECT_TRUE(output.Lines().isEmpty());
}

TEST(ToolRunner, StandInsAnswerTheMacToolsAndCanBeReplaced)
{
    EXPECT_EQ(ToolRunner::Run(QStringLiteral("csrutil"), {QStringLiteral("status")}).FirstLine(),
              QStringLiteral("System Integrity Protection status: disabled."));
    EXPECT_TRUE(ToolRunner::Run(QStringLiteral("sw_vers"), {}).text.contains("ProductVersion:\t"));
    const ToolOutput brand =
        ToolRunner::Run(QStringLiteral("sysctl"), {QStringLiteral("-n"), QStringLiteral("machdep.cpu.brand_string")});
    EXPECT_EQ(brand.exitCode, 0);
    EXPECT_NE(brand.FirstLine(), QStringLiteral("Apple M1"));

    // The text has CRLF line ends on purpose: Lines() must give the lines without the carriage
    // return.
    ToolRunner::SetStandIn(QStringLiteral("sw_vers"), [](const QStringList&) {
        return ToolOutput::Printed(QStringLiteral("ProductName:\tmacOS\r\nProductVersion:\t11.6\r\n"));
    });
    EXPECT_EQ(ToolRunner::Run(QStringLiteral("sw_vers"), {}).Lines(),
              (QStringList{QStringLiteral("ProductName:\tmacOS"), QStringLiteral("ProductVersion:\t11.6")}));
    // An empty function clears the entry, after which HasStandIn answers false.
    ToolRunner::SetStandIn(QStringLiteral("sw_vers"), {});
    EXPECT_FALSE(ToolRunner::HasStandIn(QStringLiteral("sw_vers")));
}

TEST(ToolRunner, OpenStartsTheProgramOfABundle)
{
    TestTree tree;
    const QString out = tree.Path(QStringLiteral("started.txt"));
    // The script prints each argument followed by a bar. One argument "a b" gives "a b|", while an
    // argument split at the blank would give "a|b|".
    tree.WriteScript(QStringLiteral("Tool.app/Contents/MacOS/Tool"),
                     QByteArray("printf '%s|' \"$@\" > '") + out.toUtf8() + "'\n");
    const ToolOutput opened = ToolRunner::Run(
        QStringLiteral("open"),
        {QStringLiteral("-a"), tree.Path(QStringLiteral("Tool.app")), QStringLiteral("--args"), QStringLiteral("a b")});
    EXPECT_EQ(opened.exitCode, 0);
    // The file is waited for because the exit code of open does not tell that the script has
    // finished writing.
    ASSERT_TRUE(WaitForFile(out, 5000));
    EXPECT_EQ(ReadFile(out), QByteArray("a b|"));

    EXPECT_NE(ToolRunner::Run(QStringLiteral("open"), {QStringLiteral("-a"), tree.Path(QStringLiteral("Missing.app"))})
                  .exitCode,
              0);
    // A plain file is not a bundle, so no executable is found in it.
    EXPECT_TRUE(BundleExecutable(tree.Path(QStringLiteral("started.txt"))).isEmpty());
}
