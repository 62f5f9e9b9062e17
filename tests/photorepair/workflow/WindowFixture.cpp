/*
 * Drives the photo-repair window with synthesized clicks, keys and drops, and answers its dialogs
 * without a person. The constructor hooks the window's modal runner and folder chooser; the hooks
 * read answers and chosenFolder when they are called, so a test sets these before the action that
 * opens the dialog. What each dialog showed gathers in shown, titles and messages, and
 * WaitForCompletion watches shown for the end of a run.
 */
#include "tests/photorepair/workflow/WindowFixture.h"

#include "photorepair/results/MessageBox.h"
#include "photorepair/workflow/DrgDrp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

WindowFixture::WindowFixture()
{
    window = std::make_unique<BrowseRepair>(app);
    window->m_runModal = [this](QDialog* dialog) {
        const QString name = dialog->objectName();
        shown << name;
        titles.insert(name, dialog->windowTitle());
        Shot(dialog, name);
        if (auto* box = qobject_cast<MessageBox*>(dialog))
            messages << box->label_2->text();
        const QString answer = answers.value(name);
        if (answer == QLatin1String("Escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (!answer.isEmpty()) {
            // Here name is a button, hiding the dialog's name above. A button that is not found is
            // skipped, and the dialog is not closed afterwards: the last button pressed has to do
            // that.
            for (const QString& name : answer.split(QLatin1Char(','))) {
                if (auto* button = dialog->findChild<QAbstractButton*>(name))
                    button->click();
            }
        } else {
            dialog->close();
        }
    };
    window->m_chooseFolder = [this](QWidget*) { return chosenFolder; };
    window->show();
}

WindowFixture::~WindowFixture()
{
    // Overrides any answer the test gave for this dialog. The window is closed in this body
    // because answers, shown and the other members declared after window are destroyed before it,
    // and the modal hook uses them.
    answers.insert(QStringLiteral("CloseDlg"), QStringLiteral("YesBtn"));
    window->close();
}

void WindowFixture::Shot(QWidget* widget, const QString& name)
{
    // Without the variable nothing is saved. A later dialog of the same name overwrites the
    // earlier picture.
    const QByteArray folder = qgetenv("RUREDUZID_SHOTS");
    if (!folder.isEmpty())
        widget->grab().save(QString::fromLocal8Bit(folder) + '/' + name + ".png");
}

void WindowFixture::AddByDialog(const QStringList& paths)
{
    window->m_chooseFiles = [paths](QWidget*) { return paths; };
    // The empty list offers its picture; from the first photos on the Add button.
    QPushButton* add = window->m_AddFilesImageButton->isVisible() ? window->m_AddFilesImageButton : window->AddFilesBtn;
    EXPECT_TRUE(add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
}

void WindowFixture::Drop(const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // A scroll area takes drops through its viewport, after the drag has entered.
    QWidget* viewport = window->m_treeFileList->viewport();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

bool WindowFixture::WaitForCompletion(int runs, int ms)
{
    // The count runs from the fixture's construction and is never reset, so a test waiting for its
    // second run passes 2.
    QElapsedTimer timer;
    timer.start();
    while (shown.count(QStringLiteral("CompletionMsg")) < runs) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents returns at once when nothing is pending; this pause keeps the loop from
        // spinning.
        QTest::qWait(10);
    }
    return true;
}

QTreeWidgetItem* WindowFixture::InputRow(const QString& name) const
{
    for (QTreeWidgetItem* row : InputRows()) {
        if (row->text(0) == name)
            return row;
    }
    return nullptr;
}

QList<QTreeWidgetItem*> WindowFixture::InputRows() const
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < window->m_treeRepairList->topLevelItemCount(); ++i)
        rows << window->m_treeRepairList->topLevelItem(i);
    return rows;
}

QStringList WindowFixture::Children(QTreeWidgetItem* row) const
{
    QStringList names;
    // A null row, as InputRow gives for an unknown name, yields an empty list.
    for (int i = 0; row && i < row->childCount(); ++i)
        names << row->child(i)->text(0) + " | " + row->child(i)->text(1);
    return names;
}

QStringList Fingerprints(const QStringList& paths)
{
    QStringList prints;
    for (const QString& path : paths) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // The time is part of the print, so a file rewritten with the same bytes at a later time
        // still differs.
        prints << QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()) +
                      ' ' + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }
    return prints;
}

void ClickTick(QTreeWidget* view, QTreeWidgetItem* item)
{
    // The style works out where the box lies from the row's rectangle, and only with the check
    // indicator feature set. That rectangle is in viewport coordinates, so the click goes to the
    // viewport; the row must be scrolled into view.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}
