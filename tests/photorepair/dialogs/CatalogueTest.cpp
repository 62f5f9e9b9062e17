// The program's catalogues against its code: lupdate lists every text the
// window and the dialogs pass through tr(), and each of the seven catalogues
// translates every one of them.

#include "platform/tools/ToolRunner.h"
#include "tests/support/TestTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// (context, source) -> translation of a .ts file.
QHash<QPair<QString, QString>, QString> Messages(const QString& path)
{
    // Keyed by context and source text only, so two messages alike in both collapse into one and
    // the later translation wins.
    QHash<QPair<QString, QString>, QString> messages;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Context and source carry over from earlier elements, which relies on name coming before
        // its messages and source before its translation. readElementText raises an error on a
        // nested element, which ends the loop and shows up in the hasError check.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            messages.insert({context, source}, xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

} // namespace

TEST(Catalogues, EveryTextOfTheProgramIsTranslatedInEveryLanguage)
{
    TestTree tree;
    const QString source = QStringLiteral(SUITE_SOURCE_DIR);
    const QString listed = tree.Path("code.ts");
    const ToolOutput out =
        ToolRunner::Run("lupdate", {"-silent", "-I", source, source + "/photorepair", source + "/common/dialogs",
                                    "-ts", listed});
    ASSERT_EQ(out.exitCode, 0) << out.text.constData();
    QHash<QPair<QString, QString>, QString> code = Messages(listed);
    // A key sequence, the same in every language.
    code.remove({"BrowseRepair", "Ctrl+?"});
    // A listing that came out nearly empty would let the loops below pass with nothing to compare.
    ASSERT_GT(code.size(), 100);
    QStringList contexts;
    for (const auto& key : code.keys())
        contexts << key.first;
    contexts.removeDuplicates();
    // The total alone would not reveal a dialog whose texts were never extracted, so these
    // contexts are asked for by name.
    for (const char* dialog : {"AdvancedRepairDlg", "AlreadyExistFileDlg", "CompletionMsg", "FolderExist",
                               "ReferenceFileDlg", "SavingFinishDlg", "StopDlg"})
        EXPECT_TRUE(contexts.contains(dialog)) << dialog;

    const QString folder = source + "/resources/photorepair/translations/";
    for (const char* language : {"EN", "DE", "FR", "IT", "ES", "JA", "CN"}) {
        SCOPED_TRACE(language);
        const auto catalogue = Messages(folder + "LANG_" + language + ".ts");
        QStringList missing;
        for (const auto& key : code.keys()) {
            // value() gives an empty string for an absent key, so a text the catalogue lacks and
            // one left untranslated both count as missing. The source must match exactly: a
            // reworded text is missing until its entry is updated.
            if (catalogue.value(key).isEmpty())
                missing << key.first + ": " + key.second;
        }
        // QHash has no stable order; sorting keeps the failure message the same between runs.
        missing.sort();
        EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
    }
}
