/*
 * Builds a small tree of found entries in memory, has HtmlFileList::Write turn it into a page, and
 * reads the page back to check that names survive whole without becoming markup. The tree links
 * its entries through the global pApp.m_hashFoundByExt, so it must be filled before the write and
 * stay alive through it. The page's script is decoded by a separate JSON reader, so the writer's
 * escaping is not checked against itself.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/HtmlFileList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <deque>
#include <string>

namespace {

// A found-entry tree held by the test: a root, entries below it by parent id.
struct Tree
{
    // Deques, because push_back leaves existing elements where they are: the index keeps pointers
    // to entries, and pName points into the strings.
    std::deque<tagNTDIR> entries;
    std::deque<std::u16string> names;

    tagNTDIR* Add(uint64_t id, uint64_t parent, const QString& name, bool folder, long long size = 0)
    {
        names.emplace_back(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size()));
        tagNTDIR e{};
        e.qwEntryId = id;
        e.qwParentId = parent;
        e.pName = names.back().data();
        e.bAttributes = folder ? 0x10 : 0x20;
        e.bFileSystem = 1;
        e.llFileSize = size;
        entries.push_back(e);
        // The root is added with its own id as parent and stays out of the index; otherwise it
        // would be listed as its own child.
        if (parent != id)
            MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(parent), &entries.back());
        return &entries.back();
    }
    // The index holds pointers into entries, so it is emptied before they are destroyed.
    ~Tree() { pApp.m_hashFoundByExt.clear(); }
};

// The test's own reader of the page's script: every string literal,
// decoded as JSON, in order.
QStringList Literals(const QByteArray& body)
{
    QStringList out;
    // A backslash is consumed together with the character after it, so an escaped quote does not
    // end the literal.
    const QRegularExpression literal(QStringLiteral(R"("(?:[^"\\]|\\.)*")"));
    auto it = literal.globalMatch(QString::fromUtf8(body));
    while (it.hasNext()) {
        const QByteArray json = "[" + it.next().captured(0).toUtf8() + "]";
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
        out << doc.array().at(0).toString();
    }
    return out;
}

}

TEST(HtmlFileList, HostileNamesStayInsideTheirStrings)
{
    pApp.m_hashFoundByExt.clear();
    Tree tree;
    const QString top = QStringLiteral("Vol</script><script>alert(1)</script>\"\\");
    tagNTDIR* root = tree.Add(1, 1, top, true);
    const QString hostile[] = {QStringLiteral("</script><b>x.jpg"), QStringLiteral("a\"b\\c.txt"),
                               QString::fromUtf16(u"ctl\x01z\u2028.doc"), QStringLiteral("  spaced & under_score.png")};
    // The size doubles as entry id, giving 100 to 103, clear of ids 1, 50 and 51.
    long long size = 100;
    for (const QString& name : hostile) {
        tree.Add(static_cast<uint64_t>(size), 1, name, false, size);
        ++size;
    }
    tree.Add(50, 1, QStringLiteral("Sub*Folder"), true);
    tree.Add(51, 50, QStringLiteral("empty.bin"), false, 0);

    QTemporaryDir dir;
    const QString head = dir.filePath(QStringLiteral("head.htm"));
    const QString tail = dir.filePath(QStringLiteral("tail.htm"));
    const QString page = dir.filePath(QStringLiteral("list.htm"));
    QFile h(head), t(tail);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly) && t.open(QIODevice::WriteOnly));
    h.write("HEAD<script>var dirs=[];var i=0;\n");
    t.write("</script>TAIL ######Size###### #####Total_NUMBERS_OF_FILE_AND_FOLDER_IN_DRIVE#####"
            " <a href=\"###HTTPSUPPORT###\">###SUPPORTLINK###</a>");
    // Closing flushes the buffered templates to disk before Write is given their paths.
    h.close();
    t.close();
    ASSERT_TRUE(HtmlFileList::Write(page, head, tail, root, QStringLiteral("4 files <found>"),
                                    QStringLiteral("help.example/a?x=1&y=\"2\"")));

    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    ASSERT_TRUE(all.startsWith("HEAD<script>"));
    const int end = all.indexOf("</script>TAIL");
    ASSERT_GT(end, 0);
    const int headSize = static_cast<int>(QFileInfo(head).size());
    const QByteArray body = all.mid(headSize, end - headSize);
    // The names do contain '<', so it has to appear in the script in escaped form, which Literals
    // decodes back.
    EXPECT_FALSE(body.contains('<')) << "a name reached the page as markup";
    EXPECT_TRUE(all.endsWith("TAIL Size 4 files &lt;found&gt; <a href=\"https://help.example/a?x=1&amp;y=&quot;2&quot;\">"
                             "help.example/a?x=1&amp;y=&quot;2&quot;</a>"))
        << all.right(160).constData();

    const QStringList strings = Literals(body);
    ASSERT_FALSE(strings.isEmpty());
    EXPECT_EQ(strings.at(0), top + QStringLiteral("*0*")) << "the top-level name, unchanged";
    size = 100;
    for (const QString& name : hostile) {
        // arg() applies to the suffix alone; the first name is expected with "*100*File*--*--"
        // after it.
        const QString expected = name + QStringLiteral("*%1*File*--*--").arg(size++);
        EXPECT_TRUE(strings.contains(expected)) << expected.toStdString();
    }
    EXPECT_EQ(HtmlFileList::PathStep(QStringLiteral("  spaced & under_score\\one")),
              QStringLiteral("  spaced & under_score one"));
    // The sub-folder's statement: its path below the top-level name, whole.
    const QString sub = QStringLiteral("Sub*Folder");
    EXPECT_TRUE(strings.contains(top + QStringLiteral("\\") + sub + QStringLiteral("*0*Folder*--*--")));
    // Searched in the raw script, since the 0 after the closing quote lies outside any string
    // literal.
    EXPECT_TRUE(body.contains("empty.bin*0*File*--*--\",0,\n")) << "a file of 0 bytes counts in the total";
    // The number is 1 although the folder's entry id is 50.
    EXPECT_TRUE(strings.contains(QStringLiteral("1"))) << "the root lists its child folder's number";
}
