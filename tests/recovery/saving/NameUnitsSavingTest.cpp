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
#include <QStringList>
#include <QTemporaryDir>

#include <string>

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

// Every entry of the scanned volume marked and saved into `destination`.
void SaveEverything(FatScanHarness& harness, const QString& destination)
{
    ReadyVolumeSave(harness.drive, 2);
    pApp.m_pDosPartition = &harness.engine;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    SavingRun run;
    run.Run(destination, true);
    pApp.m_pDosPartition = nullptr;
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

    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    SaveEverything(harness, destination.path());

    const QByteArray bytes = FileBytes(content);
    EXPECT_EQ(FileBytes(destination.filePath(QStringLiteral("#Root/") + swapped)), bytes);
    EXPECT_EQ(FileBytes(destination.filePath(QStringLiteral("#Root/folder/") + swapped)), bytes);
}

// A long name holding a surrogate unit without its partner (the units of
// a long name are UTF-16, unchecked): such a unit has no UTF-8 form. The
// scan keeps it, and the save names the file with the replacement character
// and the unit's value, so that two names told apart only by it stay apart;
// a whole pair beside it is kept as it is.
TEST(NameUnitsSaving, LoneSurrogatesAreSavedAsTheirValueBehindTheReplacementCharacter)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString image = work.filePath(QStringLiteral("lone.img"));
    ASSERT_TRUE(RunInUtf8Locale(QStringLiteral("mkfs.fat"), {QStringLiteral("-C"), image, QStringLiteral("4096")}));
    const struct
    {
        const char* written;   // as mcopy writes it
        std::u16string units;  // the units put in place of its characters from the second on
        QString saved;
    } files[] = {
        {"aXb.txt", u"\xD800", QStringLiteral("a\uFFFDD800b.txt")},
        {"aYb.txt", u"\xDC00", QStringLiteral("a\uFFFDDC00b.txt")},
        {"aVWb.txt", u"\xD83D\xDE00", QString::fromUtf8("a\xF0\x9F\x98\x80" "b.txt")},
    };
    for (const auto& file : files) {
        const QString content = work.filePath(QStringLiteral("content"));
        QFile out(content);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("bytes of ") + file.written);
        out.close();
        ASSERT_TRUE(RunInUtf8Locale(QStringLiteral("mcopy"), {QStringLiteral("-i"), image, content,
                                                              QStringLiteral("::/") + QString::fromUtf8(file.written)}));
    }
    {
        QFile volume(image);
        ASSERT_TRUE(volume.open(QIODevice::ReadWrite));
        QByteArray bytes = volume.readAll();
        for (const auto& file : files) {
            // The long name's first units, UTF-16 little-endian.
            QByteArray units;
            for (char c : QByteArray(file.written).left(int(file.units.size()) + 2))
                units.append(c).append('\0');
            const int at = bytes.indexOf(units);
            ASSERT_GE(at, 0) << file.written;
            for (size_t i = 0; i < file.units.size(); ++i) {
                bytes[at + 2 + int(2 * i)] = char(file.units[i] & 0xFF);
                bytes[at + 3 + int(2 * i)] = char(file.units[i] >> 8);
            }
        }
        volume.seek(0);
        volume.write(bytes);
    }

    FatScanHarness harness;
    QSet<QString> listed;
    for (const FoundItem& item : harness.Scan(image, false))
        listed.insert(item.path);
    EXPECT_TRUE(listed.contains(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b.txt"))) << "the scan keeps the unit";

    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    SaveEverything(harness, destination.path());

    QStringList saved = QDir(destination.filePath(QStringLiteral("#Root"))).entryList(QDir::Files);
    saved.sort();
    QStringList wanted;
    for (const auto& file : files) {
        wanted << file.saved;
        EXPECT_EQ(FileBytes(destination.filePath(QStringLiteral("#Root/") + file.saved)),
                  QByteArray("bytes of ") + file.written)
            << file.saved.toStdString();
    }
    wanted.sort();
    EXPECT_EQ(saved, wanted);
}

} // namespace
