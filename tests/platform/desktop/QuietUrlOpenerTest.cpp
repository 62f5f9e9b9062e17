// The desktop's opener runs from an argument list, detached, and what it
// prints never reaches the program's stderr.
#include "platform/desktop/QuietUrlOpener.h"
#include "tests/support/TestTree.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Points stderr at a file while it lives.
class StderrToFile
{
public:
    explicit StderrToFile(const QString& path)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int file = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StderrToFile()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }

private:
    int m_saved = -1;
};

} // namespace

TEST(QuietUrlOpener, RunsTheOpenerWithTheUrlAsOneArgumentAndKeepsItsOutput)
{
    TestTree tree;
    const QString marker = tree.Path(QStringLiteral("arguments"));
    // An opener that complains as xdg-open does when it finds no browser.
    tree.WriteScript(QStringLiteral("bin/xdg-open"),
                     "printf '%s\\n' \"$#\" \"$@\" > '" + QFile::encodeName(marker) + ".part'\n"
                     "echo 'xdg-open: no method available for opening' >&2\n"
                     "echo 'opening' \nmv '" + QFile::encodeName(marker) + ".part' '" + QFile::encodeName(marker) + "'\n"
                     "exit 3\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tree.Path(QStringLiteral("bin"))) + ':' + path);
    QuietUrlOpener::Route();
    const QString errors = tree.Path(QStringLiteral("stderr"));
    // Characters a shell would take apart, in a page's name and a query.
    const QUrl page = QUrl::fromLocalFile(tree.Path(QStringLiteral("help $(touch x); a&b.htm")));
    const QUrl web(QStringLiteral("https://example.com/a?x=1&y=2;z"));
    for (const QUrl& url : {page, web}) {
        SCOPED_TRACE(url.toString().toStdString());
        QFile::remove(marker);
        {
            StderrToFile redirect(errors);
            EXPECT_TRUE(QDesktopServices::openUrl(url));
            ASSERT_TRUE(WaitForFile(marker, 10000));
        }
        EXPECT_EQ(ReadFile(marker), "1\n" + url.toEncoded() + "\n");
        EXPECT_EQ(ReadFile(errors), QByteArray());
    }
    for (const char* scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    qputenv("PATH", path);
}
