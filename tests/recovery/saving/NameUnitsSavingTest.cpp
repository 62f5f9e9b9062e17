#include "FatScanHarness.h"
#include "SavingHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

bool RunInUtf8Locale(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return environment;
    }());
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Names that begin with the units a byte-order mark is made of are names like
// any other on disk: a volume made by mtools holds one in the root and one in
// a folder; the scan lists them as fls does and the save writes them so.
TEST(NameUnitsSaving, NamesStartingWithByteOrderUnitsAreListedAndSavedWhole)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString image = work.filePath(QStringLiteral("names.img"));
    const QString content = work.filePath(QStringLiteral("content.txt"));
    {
        QFile file(content);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the bytes of a file whose name starts with U+FFFE\n");
    }
    const QString swapped = QString(QChar(0xFFFE)) + QStringLiteral("swap.txt");
    ASSERT_TRUE(RunInUtf8Locale(QStringLiteral("mkfs.fat"), {QStringLiteral("-C"), image, QStringLiteral("4096")}));
    ASSERT_TRUE(RunInUtf8Locale(QStringLiteral("mmd"), {QStringLiteral("-i"), image, QStringLiteral("::/folder")}));
    for (const QString& target : {QStringLiteral("::/") + swapped, QStringLiteral("::/folder/") + swapped})
        ASSERT_TRUE(RunInUtf8Locale(QStringLiteral("mcopy"), {QStringLiteral("-i"), image, content, target}));

    QSet<QString> outside;
    for (const ListedItem& item : ListWithFls(image))
        outside.insert(item.path);
    ASSERT_TRUE(outside.contains(swapped)) << "mtools wrote the name as given";
    ASSERT_TRUE(outside.contains(QStringLiteral("folder/") + swapped));

    FatScanHarness harness;
    QSet<QString> listed;
    for (const FoundItem& item : harness.Scan(image, false))
        listed.insert(item.path);
    EXPECT_TRUE(listed.contains(swapped));
    EXPECT_TRUE(listed.contains(QStringLiteral("folder/") + swapped));

    ReadyVolumeSave(harness.drive, 2);
    pApp.m_pDosPartition = &harness.engine;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    SavingRun run;
    run.Run(destination.path(), true);
    pApp.m_pDosPartition = nullptr;

    const QByteArray bytes = FileBytes(content);
    EXPECT_EQ(FileBytes(destination.filePath(QStringLiteral("#Root/") + swapped)), bytes);
    EXPECT_EQ(FileBytes(destination.filePath(QStringLiteral("#Root/folder/") + swapped)), bytes);
}

} // namespace
