/*
 * Works the Advanced page of the Preferences window through its own buttons and checks what each
 * action leaves in the signature records, in the file behind them and in the filter held by pApp.
 * The first test uses tab 1, where a size is edited, another is refused, a type is removed and
 * finally the file is made read-only. Its steps depend on their order, because each one counts or
 * indexes the records the earlier ones left. The second test fills the filter list on tab 2, sets
 * it from the window and asks pApp.Compare which names pass. That filter is global state, so the
 * test takes it down again at the end.
 */
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "recovery/core/FileFilterNode.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preferences/AdvancePreference.h"
#include "recovery/preferences/QPreferencesMainWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows the window itself, so a test can call it again after "Set Filter" has hidden the window.
// The tab index counts from 0, and the click lands on the middle of that tab in the bar, as a
// person's would.
AdvancePreference* OpenTab(QPreferencesMainWindow* window, int tab)
{
    window->show();
    QTest::mouseClick(window->m_pAdvanceButton, Qt::LeftButton);
    AdvancePreference* page = window->m_pAdvancePreference;
    QTabBar* bar = page->tabWidget->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    EXPECT_EQ(page->tabWidget->currentIndex(), tab);
    return page;
}

// Finds the row by the trimmed text of column 0 but clicks column 1. The rectangle is in viewport
// coordinates, hence the click goes to the viewport and not to the table; nothing scrolls, so the
// row has to be in view.
void ClickRow(QTableWidget* table, const QString& name)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text().trimmed() == name) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 1)).center());
            return;
        }
    }
    ADD_FAILURE() << "no row " << name.toStdString();
}

// Keeps the order of the records, so comparing two of these lists checks position as well as name
// and id.
QList<QPair<QString, int>> NamesAndIds()
{
    QList<QPair<QString, int>> list;
    for (const tagAppendHdrFile* r : SignatureFixture::Records())
        list.append({SignatureFixture::NameOf(r), r->byTypeId});
    return list;
}

}  // namespace

TEST(AdvancedPage, EditSizeAndRemoveRewriteTheFile)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {40, 2, 1, 1, "Sized Document", "sdc"},
                  {241, 8, 1, 0, "First", "one"}, {242, 8, 1, 0, "Second", "two"}, {243, 8, 1, 0, "Third", "thr"}});
    OpenedFromTheMenu opened(fixture.Tree());
    AdvancePreference* page = OpenTab(opened.window, 1);
    EXPECT_FALSE(opened.window->AddNewHeaderButton->isVisible());
    QTableWidget* table = page->tableWidget;
    // Five records but four rows: "JPEG Image" is the one without a row here.
    ASSERT_EQ(table->rowCount(), 4);

    // A shipped type sized by average: editable, not removable.
    ClickRow(table, QStringLiteral("Sized Document"));
    EXPECT_TRUE(page->EditSizeButton->isEnabled());
    EXPECT_FALSE(page->RemoveButton->isEnabled());
    EXPECT_EQ(page->NewSizelineEdit->text(), QStringLiteral("100"));
    page->NewSizelineEdit->clear();
    QTest::keyClicks(page->NewSizelineEdit, QStringLiteral("2048"));
    page->NewSizeComboBox->setCurrentIndex(1);
    QTest::mouseClick(page->EditSizeButton, Qt::LeftButton);
    // Index 1 of the combo box stands for MB while the record holds KB: 2048 * 1024 = 2097152, the
    // largest size the page accepts.
    EXPECT_EQ(quint32(SignatureFixture::Records()[1]->dwMaxSizeKB), 2097152u);
    EXPECT_EQ(SignatureFixture::Records()[1]->byTypeId, 40);
    // The list is built anew and must give the same size, so an edit that lived only in the old
    // record would fail here.
    pApp.CreateList();
    EXPECT_EQ(quint32(SignatureFixture::Records()[1]->dwMaxSizeKB), 2097152u);

    // 2049 MB is refused and changes nothing.
    ClickRow(table, QStringLiteral("First"));
    EXPECT_TRUE(page->RemoveButton->isEnabled());
    page->NewSizelineEdit->setText(QStringLiteral("2049"));
    page->NewSizeComboBox->setCurrentIndex(1);
    const QByteArray before = fixture.FileBytes();
    QString message;
    // Has to come before the click: the text is compared as soon as the click returns, so the
    // message must be answered while the click is still being handled.
    AcceptNextMessage(&message);
    QTest::mouseClick(page->EditSizeButton, Qt::LeftButton);
    EXPECT_EQ(message, QStringLiteral("Please enter file size between 1 KB and 2048 MB"));
    EXPECT_EQ(fixture.FileBytes(), before);

    // Removing the middle one of three user types renumbers the one after it.
    ClickRow(table, QStringLiteral("Second"));
    QTest::mouseClick(page->RemoveButton, Qt::LeftButton);
    // User ids stay without a gap: once 242 is gone, "Third" moves from 243 to 242, while the ids
    // before it stay as they were.
    const QList<QPair<QString, int>> expected = {
        {"JPEG Image", 1}, {"Sized Document", 40}, {"First", 241}, {"Third", 242}};
    EXPECT_EQ(NamesAndIds(), expected);
    pApp.CreateList();
    EXPECT_EQ(NamesAndIds(), expected);
    EXPECT_EQ(table->rowCount(), 3);

    // A file that cannot be written: an error, and the table and file keep the stored values.
    QFile::setPermissions(fixture.Path(), QFile::ReadOwner);
    // This step comes last because the file stays read-only for the rest of the test. The bytes
    // taken here are the reference for both the refused edit and the refused removal.
    const QByteArray stored = fixture.FileBytes();
    ClickRow(table, QStringLiteral("Third"));
    page->NewSizelineEdit->setText(QStringLiteral("7"));
    page->NewSizeComboBox->setCurrentIndex(0);
    QString error;
    AcceptNextMessage(&error);
    QTest::mouseClick(page->EditSizeButton, Qt::LeftButton);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be written"))) << error.toStdString();
    EXPECT_EQ(fixture.FileBytes(), stored);
    // Index 3 is "Third" now that "Second" is gone, and 100 is the size it had before the refused
    // 7.
    EXPECT_EQ(quint32(SignatureFixture::Records()[3]->dwMaxSizeKB), 100u);
    AcceptNextMessage(&error);
    QTest::mouseClick(page->RemoveButton, Qt::LeftButton);
    EXPECT_EQ(fixture.FileBytes(), stored);
    EXPECT_EQ(SignatureFixture::Records().size(), 4);
}

TEST(AdvancedPage, SavingFilterIncludesOrExcludesByExtension)
{
    SignatureFixture fixture(32);
    OpenedFromTheMenu opened(fixture.Tree());
    AdvancePreference* page = OpenTab(opened.window, 2);
    EXPECT_TRUE(opened.window->SetFilterButton->isVisible());
    EXPECT_FALSE(opened.window->SetFilterButton->isEnabled());
    EXPECT_EQ(page->fileFilterCmbBox->count(), 3);

    page->fileFilterCmbBox->setCurrentIndex(1);
    QTest::mouseClick(page->addFilterBtn, Qt::LeftButton);
    // The second click on the same choice must add nothing: the list keeps four patterns, not
    // eight.
    QTest::mouseClick(page->addFilterBtn, Qt::LeftButton);
    EXPECT_EQ(page->m_lstFilterEntries, QStringList({"*.avi", "*.mp4", "*.wmv", "*.mov"}));
    page->fileFilterCmbBox->setEditText(QStringLiteral("*.JPG,, *.png"));
    QTest::mouseClick(page->addFilterBtn, Qt::LeftButton);
    // The typed text is split at the commas. The empty piece between the two commas is dropped,
    // while the blank before "*.png" is kept in the entry.
    EXPECT_EQ(page->m_lstFilterEntries.mid(4), QStringList({"*.JPG", " *.png"}));
    ASSERT_TRUE(opened.window->SetFilterButton->isEnabled());
    QTest::mouseClick(opened.window->SetFilterButton, Qt::LeftButton);
    EXPECT_FALSE(opened.window->isVisible());
    ASSERT_NE(pApp.m_pFileFilterHead, nullptr);
    EXPECT_EQ(QByteArray(pApp.m_pFileFilterHead->pszExtension), QByteArray("*.avi"));
    EXPECT_EQ(pApp.m_bFileFilterMode, 0);
    // In mode 0 a match gives 1, and case is ignored: "holiday.Jpg" is matched by "*.JPG".
    EXPECT_EQ(pApp.Compare(u"holiday.Jpg", pApp.m_pFileFilterHead, pApp.m_bFileFilterMode), 1);
    EXPECT_EQ(pApp.Compare(u"notes.txt", pApp.m_pFileFilterHead, pApp.m_bFileFilterMode), 0);

    // Exclude mode; then "Remove Filter" drops it.
    page = OpenTab(opened.window, 2);
    // Four patterns from the combo box and two typed ones are still listed after the window was
    // hidden and shown again.
    EXPECT_EQ(page->fileFilterListWidget->count(), 6);
    // The click goes near the left edge, on the round mark of the radio button, not on the middle
    // of the widget.
    QTest::mouseClick(page->excludeFileFilterBtn, Qt::LeftButton, {}, QPoint(6, 10));
    QTest::mouseClick(opened.window->SetFilterButton, Qt::LeftButton);
    EXPECT_EQ(pApp.m_bFileFilterMode, 1);
    // The same list with mode 1 turns the answer round: a matching name now gives 0.
    EXPECT_EQ(pApp.Compare(u"holiday.jpg", pApp.m_pFileFilterHead, pApp.m_bFileFilterMode), 0);
    page = OpenTab(opened.window, 2);
    QTest::mouseClick(page->RemoveFilterButton, Qt::LeftButton);
    // Removal takes effect at once, without a click on "Set Filter". With no list at all, Compare
    // lets the name through.
    EXPECT_EQ(pApp.m_pFileFilterHead, nullptr);
    EXPECT_EQ(pApp.Compare(u"holiday.jpg", pApp.m_pFileFilterHead, pApp.m_bFileFilterMode), 1);
    EXPECT_EQ(page->tabWidget->currentIndex(), 2);
    // pApp outlives the test, so the mode goes back to 0 for whatever runs next.
    pApp.m_bFileFilterMode = 0;
}
