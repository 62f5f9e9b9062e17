// The results window's layout after a scan of a FAT16 volume, in every
// language with the program's catalogues: it opens at the drive page's size
// with every column of the file list readable, the sort arrow beside each
// header text and never over it, long folder names cut with an ellipsis and
// shown whole on hover, the search field as long as its frame.
#include "tests/recovery/filesystems/fat/FatScanHarness.h"

#include "platform/desktop/ElidedTextTips.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/SmallWidgets.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstring>
#include <memory>

namespace {

// The drive page opens at this size and the results window takes its place.
constexpr int kDrivePageWidth = 960;

const LanguageType kLayoutLanguages[] = {LanguageEnglish, LanguageGerman,   LanguageFrench, LanguageItalian,
                                   LanguageSpanish, LanguageJapanese, LanguageChinese};

// The columns a person sees in the file list.
const int kShownColumns[] = {RightColumn::Name, RightColumn::Type, RightColumn::Size, RightColumn::Created,
                             RightColumn::Modified};

class ResultsLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 0;
        pApp.m_bScanInfoLoaded = 0;
    }

    // A results window over the scanned volume, as the scan leaves it.
    ScanResults* Scanned()
    {
        m_harness = std::make_unique<FatScanHarness>();
        tagDriveInfo* drive = m_harness->drive;
        drive->bFileSystem = 2;
        drive->dwParentId = 3;
        drive->dwDiskType = 1;
        const QString name = QStringLiteral("FATVOL");
        std::memcpy(drive->wszDisplayName, name.utf16(), static_cast<size_t>(name.size()) * 2);
        drive->dwNameLength = static_cast<uint32_t>(name.size() * 2);
        m_harness->Scan(FatImage(QStringLiteral("fat16.img")), false);
        ScanResults* w = m_harness->Window();
        w->OnHideMacFileSysWidget(QString());
        w->DisplayRootChild();
        w->show();
        QApplication::processEvents();
        return w;
    }

    // A picture of the screen (under an X server) and of the widget alone,
    // where shots are asked for.
    void Shot(QWidget* widget, const QString& name)
    {
        const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR");
        if (shots.isEmpty())
            return;
        widget->window()->raise();
        QTest::qWait(500);
        widget->grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                        shots + QLatin1Char('/') + name + QStringLiteral("-screen.png")});
    }

    WidgetTestState m_state;
    std::unique_ptr<FatScanHarness> m_harness;
};

// Bright pixels (text or arrow) of a header picture in the given columns,
// outside the rows `skip` covers.
int BrightPixels(const QImage& image, int left, int right, int top, int bottom, const QRect& skip)
{
    int bright = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = qMax(left, 0); x <= qMin(right, image.width() - 1); ++x)
            if (!(y >= skip.top() && y <= skip.bottom()) && qGray(image.pixel(x, y)) > 160)
                ++bright;
    return bright;
}

// The programs draw their texts at 72 dots per inch (see FontResolution.h);
// test programs run at the platform's 96. What must fit the window is checked
// at the programs' resolution: the test runs once more in a process of this
// program that uses it, and only there.
bool AtTheProgramsFontResolution()
{
    if (qEnvironmentVariable("QT_FONT_DPI") == QLatin1String("72"))
        return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("72"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                              QLatin1String(test->name()))});
    EXPECT_TRUE(child.waitForFinished(600000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "at 72 dots per inch";
    return false;
}

} // namespace

// The results window opens at the drive page's size, asks no more of the
// screen, and shows every column of the file list whole within that width.
TEST_F(ResultsLayout, OpensAtTheDrivePageSizeWithEveryColumnReadable)
{
    if (!AtTheProgramsFontResolution())
        return;
    for (LanguageType language : kLayoutLanguages) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        CatalogueLanguage catalogue(language);
        ScanResults* w = Scanned();
        Shot(w, QStringLiteral("results-window-") + LanguageCode(language));
        EXPECT_LE(w->minimumSizeHint().width(), kDrivePageWidth);
        EXPECT_LE(w->minimumWidth(), kDrivePageWidth);
        EXPECT_EQ(w->width(), kDrivePageWidth);

        const QTreeWidget* list = w->m_treeRight;
        const QTreeWidgetItem* header = list->headerItem();
        int used = 0;
        for (int column : kShownColumns) {
            ASSERT_FALSE(list->isColumnHidden(column));
            const int width = list->columnWidth(column);
            used += width;
            const QString text = header->text(column).trimmed();
            // Every column but the name's holds its header text and the sort
            // arrow's place; the name takes the rest, room for a name cut in
            // the middle.
            if (column == RightColumn::Name)
                EXPECT_GE(width, 90);
            else
                EXPECT_GE(width, list->header()->sectionSizeHint(column)) << text.toStdString();
        }
        // The columns end inside the list: nothing is scrolled out of sight.
        EXPECT_LE(used, list->viewport()->width());
        EXPECT_LE(list->header()->sectionViewportPosition(RightColumn::Modified) + list->columnWidth(RightColumn::Modified),
                  list->viewport()->width());
        m_harness.reset();
    }
}

// Sorted by any of its columns, the file list draws the sort arrow in a place
// of its own: no text of the header lies in the columns the arrow takes.
TEST_F(ResultsLayout, SortArrowBesideTheHeaderText)
{
    if (!AtTheProgramsFontResolution())
        return;
    for (LanguageType language : {LanguageEnglish, LanguageGerman, LanguageFrench}) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        CatalogueLanguage catalogue(language);
        ScanResults* w = Scanned();
        QHeaderView* header = w->m_treeRight->header();
        for (int column : kShownColumns) {
            SCOPED_TRACE(column);
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                w->m_treeRight->sortByColumn(column, order);
                QApplication::processEvents();
                const QImage image = header->grab().toImage();
                if (column == RightColumn::Size && order == Qt::DescendingOrder)
                    Shot(header, QStringLiteral("results-header-sorted-by-size-") + LanguageCode(language));
                QStyleOptionHeader option;
                option.initFrom(header);
                option.state |= QStyle::State_Horizontal;
                option.orientation = Qt::Horizontal;
                option.section = column;
                option.rect = QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                                    header->height());
                option.sortIndicator = order == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                   : QStyleOptionHeader::SortUp;
                const QRect arrow = header->style()->subElementRect(QStyle::SE_HeaderArrow, &option, header);
                ASSERT_TRUE(arrow.isValid());
                ASSERT_TRUE(option.rect.contains(arrow));
                // Inside the section's border, above and below the arrow's
                // own rows, its columns stay dark.
                EXPECT_EQ(BrightPixels(image, arrow.left() - 2, arrow.right() + 2, 2, header->height() - 3, arrow), 0)
                    << "arrow at " << arrow.x() << ".." << arrow.right() << " of " << option.rect.x() << ".."
                    << option.rect.right();
                // The arrow is drawn.
                EXPECT_GT(BrightPixels(image, arrow.left(), arrow.right(), arrow.top(), arrow.bottom(), QRect()), 0);
            }
        }
        m_harness.reset();
    }
}

// A folder name longer than the tree is wide is cut in the middle with an
// ellipsis, inside the tree, and shown whole as the row's tool tip; a name
// that fits has no tip.
TEST_F(ResultsLayout, LongFolderNamesElidedWithTheWholeNameOnHover)
{
    ScanResults* w = Scanned();
    QTreeWidget* tree = w->m_treeLeft;
    tree->expandAll();
    QApplication::processEvents();
    QTreeWidgetItem* deepest = nullptr;
    int depth = -1;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int level = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++level;
        if (level > depth) {
            depth = level;
            deepest = *it;
        }
    }
    ASSERT_NE(deepest, nullptr);
    const QString shortName = deepest->text(LeftColumn::Name);
    const QString longName = QStringLiteral("Holiday photos from the summer by the sea, second day at the harbour");
    EXPECT_LE(tree->columnWidth(LeftColumn::Name), tree->viewport()->width());

    const auto tipOf = [tree](QTreeWidgetItem* row) {
        QToolTip::hideText();
        QApplication::processEvents();
        tree->scrollToItem(row);
        const QRect rect = tree->visualItemRect(row);
        const QPoint at(rect.right() - 4, rect.center().y());
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    tree->setCurrentItem(deepest);
    const QModelIndex index = tree->currentIndex();
    EXPECT_FALSE(ElidedTextTips::IsElided(tree, index));
    EXPECT_EQ(tipOf(deepest), QString());

    deepest->setText(LeftColumn::Name, longName);
    QApplication::processEvents();
    Shot(w->m_frmLeftPane, QStringLiteral("results-tree-long-name"));
    EXPECT_TRUE(ElidedTextTips::IsElided(tree, index));
    EXPECT_EQ(tipOf(deepest), longName);
    EXPECT_LE(tree->columnWidth(LeftColumn::Name), tree->viewport()->width());
    deepest->setText(LeftColumn::Name, shortName);
}

// The search field's text box runs the length of its frame, less the find
// and clear buttons at its ends.
TEST_F(ResultsLayout, SearchFieldFillsItsFrame)
{
    ScanResults* w = Scanned();
    auto* search = qobject_cast<CustomSearchWidget*>(w->m_searchBox);
    ASSERT_NE(search, nullptr);
    search->show();
    QApplication::processEvents();
    const QLineEdit* edit = search->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    Shot(search, QStringLiteral("results-search-field"));
    EXPECT_EQ(search->width(), 208);
    EXPECT_GE(edit->width(), search->width() - 5 - 12 - 5 - 12 - 5) << edit->width();
    EXPECT_LE(edit->geometry().right(), search->width() - 5);
    // The "Search" hint over the empty box draws no box of its own: it spans
    // the text box on the text box's background.
    const QLabel* hint = edit->findChild<QLabel*>();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->width(), edit->width());
    EXPECT_FALSE(hint->autoFillBackground());
}
