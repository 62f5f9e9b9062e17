// Photos from ImageMagick and cjpeg, sound, with their headers zeroed,
// overwritten or cut, and with damaged scan data, repaired through the
// window: every row and the closing notice say no more than was done,
// measured against the intact photo with ImageMagick's PSNR, and Save writes
// exactly the rows listed.

#include "tests/photorepair/engine/RepairFixture.h"
#include "tests/photorepair/workflow/WindowFixture.h"
#include "tests/support/WaitFor.h"

#include "photorepair/workflow/RepairDialogs.h"
#include "platform/tools/ToolRunner.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

namespace {

using Damage = std::function<QByteArray(QByteArray)>;

int SosOffset(const QByteArray& bytes)
{
    return HeaderSegments(bytes).back().offset;
}

QByteArray Zeroed(QByteArray bytes, int from, int count)
{
    bytes.replace(from, count, QByteArray(count, '\0'));
    return bytes;
}

struct Case
{
    const char* name;
    Damage damage;
};

const Case kCases[] = {
    {"headers-zeroed", [](QByteArray b) { return Zeroed(b, 0, SosOffset(b)); }},
    {"first-600-zeroed", [](QByteArray b) { return Zeroed(b, 0, 600); }},
    {"headers-overwritten",
     [](QByteArray b) {
         // Text written over the header, as another file's start would be.
         const QByteArray text = QByteArray("Meeting notes, second draft. ").repeated(40);
         b.replace(2, SosOffset(b) - 2, text.left(SosOffset(b) - 2));
         return b;
     }},
    {"cut-70", [](QByteArray b) { return b.left(b.size() * 7 / 10); }},
    {"scan-zeroed",
     [](QByteArray b) {
         const int sos = SosOffset(b);
         return Zeroed(b, sos + (b.size() - sos) / 2 - 512, 1024);
     }},
};

const char* const kSources[][2] = {{"im.jpg", "imref.jpg"}, {"q75.jpg", "q75ref.jpg"}};

QTreeWidgetItem* MainChild(QTreeWidgetItem* row)
{
    for (int i = 0; i < row->childCount(); ++i) {
        if (!row->child(i)->text(0).contains("_[T") && row->child(i)->text(4) == "4")
            return row->child(i);
    }
    return nullptr;
}

// The line under a photo's row that says it was not repaired, if any.
QString NoteOf(QTreeWidgetItem* row)
{
    for (int i = 0; i < row->childCount(); ++i) {
        if (row->child(i)->text(4).isEmpty() && !row->child(i)->text(0).contains('.'))
            return row->child(i)->text(0);
    }
    return QString();
}

// What a photo's row says: its main result row's words, or the line under
// it when it has none.
QString SaidOf(QTreeWidgetItem* row)
{
    QTreeWidgetItem* main = MainChild(row);
    return main ? main->text(1) : NoteOf(row);
}

// Writes the photos into the test's folder "photos", adds them by the dialog
// and repairs them; returns their paths, or none when the run did not end.
QStringList RepairPhotos(WindowFixture& f, const std::vector<std::pair<QString, QByteArray>>& photos)
{
    QStringList inputs;
    for (const auto& [name, bytes] : photos)
        inputs << f.tree.Write(QStringLiteral("photos/") + name, bytes);
    f.AddByDialog(inputs);
    f.window->StartRepairFilesBtn->click();
    return f.WaitForCompletion() ? inputs : QStringList();
}

QPushButton* AdvanceButton(WindowFixture& f, QTreeWidgetItem* row)
{
    auto* button = qobject_cast<QPushButton*>(f.window->m_treeRepairList->itemWidget(row, 1));
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

// What the window says of a row, with the picture's PSNR against the intact
// photo before and after; printed so a run shows the figures.
QString Said(WindowFixture& f, QTreeWidgetItem* row, const QString& original)
{
    QTreeWidgetItem* main = MainChild(row);
    const double before = Psnr(row->text(2), original);
    const double after = main ? Psnr(f.window->OutputPathOf(main), original) : -1;
    const QString said = main ? main->text(1) + ' ' + main->text(3) : row->text(1);
    const auto figure = [](double db) {
        return db < 0 ? QString("no picture") : db >= 1000 ? QString("identical") : QString::number(db, 'f', 2);
    };
    std::printf("%-28s PSNR before %-10s after %-10s  %s%s\n", qPrintable(row->text(0)),
                qPrintable(figure(before)), qPrintable(figure(after)), qPrintable(said),
                AdvanceButton(f, row) ? " [Advanced Repair]" : "");
    return said;
}

} // namespace

// A sound photo with quantisation tables of its own (cjpeg -qtables, from
// ImageMagick's logo) keeps them: its picture comes out as it went in, and
// the row says there was nothing to repair.
TEST(DamagedPhotoWindow, OwnQuantisationTablesOfASoundPhotoAreKept)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const QString picture = f.tree.Path("logo.ppm");
    ASSERT_EQ(ToolRunner::Run("convert", {"logo:", "-resize", "320x240!", picture}).exitCode, 0);
    // Natural order, 64 values a table: luminance 2 then 12s, chrominance 3
    // then 14s; quality 50 leaves them unscaled.
    QString tables;
    for (const int first : {2, 3}) {
        tables += QString::number(first);
        for (int i = 1; i < 64; ++i)
            tables += first == 2 ? " 12" : " 14";
        tables += '\n';
    }
    const QString tableFile = f.tree.Write("tables.txt", tables.toLatin1());
    const QString photo = f.tree.Path("own-tables.jpg");
    const ToolOutput made =
        ToolRunner::Run("cjpeg", {"-quality", "50", "-qtables", tableFile, "-outfile", photo, picture});
    ASSERT_EQ(made.exitCode, 0) << made.text.constData();
    f.AddByDialog({photo});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    QTreeWidgetItem* row = f.InputRow("own-tables.jpg");
    ASSERT_NE(row, nullptr);
    QTreeWidgetItem* main = MainChild(row);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->text(1), "No damage found");
    EXPECT_EQ(DifferingPixels(f.window->OutputPathOf(main), photo), 0);
}

TEST(DamagedPhotoWindow, RowsSayWhatThePictureShowsAndSaveWritesThem)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    QStringList inputs;
    QHash<QString, QString> originalOf;
    for (const auto& source : kSources) {
        const QByteArray bytes = ReadFile(JpegFixture(source[0]));
        for (const Case& c : kCases) {
            const QString name = QFileInfo(source[0]).baseName() + '-' + c.name + ".jpg";
            inputs << f.tree.Write("photos/" + name, c.damage(bytes));
            originalOf.insert(name, JpegFixture(source[0]));
        }
    }
    const QStringList before = Fingerprints(inputs);
    f.AddByDialog(inputs);
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());

    int listed = 0;
    for (QTreeWidgetItem* row : f.InputRows()) {
        const QString name = row->text(0);
        SCOPED_TRACE(name.toStdString());
        const QString original = originalOf.value(name);
        Said(f, row, original);
        QTreeWidgetItem* main = MainChild(row);
        if (!main) {
            // Not repaired: no result row to save, and its Type column offers
            // the repair with a sample instead. Every photo whose header the
            // engine refused gets the offer, also where no scan start is left.
            EXPECT_EQ(row->text(4), "2");
            QPushButton* offer = AdvanceButton(f, row);
            ASSERT_NE(offer, nullptr);
            EXPECT_EQ(offer->text(), "Advanced Repair");
            // In sight without scrolling sideways.
            const QRect inView = f.window->m_treeRepairList->viewport()->rect();
            EXPECT_GE(offer->geometry().left(), inView.left());
            EXPECT_LE(offer->geometry().right(), inView.right());
            continue;
        }
        ++listed;
        const QString out = f.window->OutputPathOf(main);
        ASSERT_TRUE(QFileInfo::exists(out));
        EXPECT_EQ(row->text(4), "5");
        EXPECT_EQ(main->text(3), "160x120");
        if (main->text(1) == "Repaired") {
            EXPECT_TRUE(DecodesCleanly(out));
            EXPECT_GE(Psnr(out, original), 40.0);
        } else if (main->text(1) == "Header repaired, picture data still damaged") {
            EXPECT_FALSE(DecodesCleanly(out));
        } else {
            EXPECT_EQ(main->text(1), "Not repaired: picture data damaged");
            EXPECT_FALSE(DecodesCleanly(out));
        }
        // Damaged scan data and a cut file keep their picture fault behind a
        // sound header: the window may not call them repaired at all.
        if (name.contains("cut-70") || name.contains("scan-zeroed")) {
            EXPECT_EQ(main->text(1), "Not repaired: picture data damaged");
        }
    }
    // Headers zeroed up to the scan: the engine alone cannot mend them.
    for (const auto& source : kSources) {
        QTreeWidgetItem* row = f.InputRow(QFileInfo(source[0]).baseName() + "-headers-zeroed.jpg");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(MainChild(row), nullptr);
    }

    // Nothing was mended by the engine alone: nothing is offered for saving,
    // and a press of Save writes nothing and calls nothing a success.
    int mended = 0;
    for (QTreeWidgetItem* row : f.InputRows()) {
        QTreeWidgetItem* main = MainChild(row);
        mended += main && main->text(1) != "Not repaired: picture data damaged" ? 1 : 0;
    }
    EXPECT_GT(listed, 0);
    EXPECT_EQ(mended, 0);
    EXPECT_FALSE(f.window->SaveRepairBtn_2->isEnabled());
    f.chosenFolder = f.tree.MakeDir("saved");
    f.window->SaveRepairBtn_2->click();
    EXPECT_FALSE(f.shown.contains("SavingFinishDlg"));
    for (QTreeWidgetItem* row : f.InputRows())
        EXPECT_FALSE(QFileInfo::exists(f.chosenFolder + "/RepairedFiles/" + row->text(0))) << row->text(0).toStdString();

    // Advance Repair with a sound photo of the same maker and settings. The
    // sample's header fits cjpeg's photo, whose Huffman tables are the
    // standard ones; ImageMagick fits its tables to each picture, so the
    // sample's cannot decode the other photo's data, and the row says so.
    int runs = 1;
    for (const auto& source : kSources) {
        const bool cjpeg = QString(source[0]) == "q75.jpg";
        QTreeWidgetItem* row = f.InputRow(QFileInfo(source[0]).baseName() + "-headers-zeroed.jpg");
        const QString sample = JpegFixture(source[1]);
        f.window->m_chooseSample = [sample](QWidget*, const QString&) { return sample; };
        f.answers.insert("AdvancedRepair", "NextBtn");
        f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,RefRepairBtn");
        f.window->OnClickAddReference(row->text(5).toInt());
        ASSERT_TRUE(f.WaitForCompletion(++runs));
        SCOPED_TRACE(row->text(0).toStdString());
        EXPECT_EQ(Said(f, row, JpegFixture(source[0])),
                  cjpeg ? "Repaired 160x120" : "Header repaired, picture data still damaged 160x120");
        EXPECT_EQ(row->text(4), "5");
        EXPECT_TRUE(row->text(1).isEmpty());
        EXPECT_EQ(AdvanceButton(f, row), nullptr);
        ASSERT_NE(MainChild(row), nullptr);
        const QString out = f.window->OutputPathOf(MainChild(row));
        EXPECT_EQ(DecodesCleanly(out), cjpeg);
        if (cjpeg) {
            EXPECT_GE(Psnr(out, JpegFixture(source[0])), 40.0);
        }
    }

    // A photo whose scan start was zeroed with its header: the sample's
    // header has no picture data to go with, so the row still says it is not
    // repaired, lists nothing, and keeps the offer for another sample.
    QTreeWidgetItem* wiped = f.InputRow("im-first-600-zeroed.jpg");
    ASSERT_NE(wiped, nullptr);
    ASSERT_FALSE(ReadFile(wiped->text(2)).contains(QByteArray("\xFF\xDA", 2)));
    const QString sample = JpegFixture("imref.jpg");
    f.window->m_chooseSample = [sample](QWidget*, const QString&) { return sample; };
    QTest::mouseClick(AdvanceButton(f, wiped), Qt::LeftButton);
    ASSERT_TRUE(f.WaitForCompletion(++runs));
    EXPECT_EQ(MainChild(wiped), nullptr);
    ASSERT_NE(AdvanceButton(f, wiped), nullptr);
    EXPECT_EQ(AdvanceButton(f, wiped)->text(), "Advanced Repair");
    EXPECT_EQ(Fingerprints(inputs), before);
}

namespace {

// The photo without its application segments and comments: what the writer
// keeps of a sound header.
QByteArray WithoutMetadata(const QByteArray& bytes)
{
    QByteArray kept = bytes.left(2);
    int end = 2;
    for (const Segment& s : HeaderSegments(bytes)) {
        end = s.offset + 2 + s.length;
        if (s.marker == 0xFFDA)
            return kept + bytes.mid(s.offset);
        if ((s.marker < 0xFFE0 || s.marker > 0xFFEF) && s.marker != 0xFFFE)
            kept += bytes.mid(s.offset, 2 + s.length);
    }
    return kept + bytes.mid(end);
}

QString NoticeText(WindowFixture& f)
{
    return f.window->CompletionMsgObj->label_2->text();
}

} // namespace

// Each photo's row and the closing notice say what was done to it; the copy
// of a photo whose header was sound differs from it only by the metadata
// left out (and an end marker after a cut scan), not by a byte of picture
// data, and it is not called repaired.
TEST(DamagedPhotoWindow, RowsAndNoticeSayWhatWasDoneToEachPhoto)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const QByteArray q75 = ReadFile(JpegFixture("q75.jpg"));
    const QByteArray im = ReadFile(JpegFixture("im.jpg"));
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* said;      // the main row's words, or the line under a failed row
        QByteArray saved;      // the saved copy's bytes, when they are known exactly
    };
    const QByteArray cut = q75.left(q75.size() * 7 / 10);
    const Case cases[] = {
        {"q75.jpg", q75, "No damage found", WithoutMetadata(q75)},
        {"im.jpg", im, "No damage found", WithoutMetadata(im)},
        {"q75-cut-70.jpg", cut, "Not repaired: picture data damaged", {}},
        {"q75-tables.jpg", DamageTables(q75), "Repaired", {}},
        {"q75-headers-zeroed.jpg", Zeroed(q75, 0, SosOffset(q75)), "Not repaired", {}},
    };
    std::vector<std::pair<QString, QByteArray>> photos;
    for (const Case& c : cases)
        photos.emplace_back(c.name, c.bytes);
    const QStringList inputs = RepairPhotos(f, photos);
    ASSERT_FALSE(inputs.isEmpty());
    f.Shot(f.window.get(), "rows-say-what-was-done");

    int matching = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* row = f.InputRow(c.name);
        ASSERT_NE(row, nullptr);
        QTreeWidgetItem* main = MainChild(row);
        const QString said = SaidOf(row);
        std::printf("%-24s %s\n", c.name, qPrintable(said));
        EXPECT_EQ(said, c.said);
        // The Status column is narrower than its longer texts: each shows whole on hover.
        EXPECT_EQ(row->toolTip(1), row->text(1));
        if (main)
            EXPECT_EQ(main->toolTip(1), main->text(1));
        matching += said == QLatin1String(c.said) ? 1 : 0;
    }
    std::printf("rows whose text matches what was done: %d of %d photos\n", matching, int(std::size(cases)));
    QPushButton* offer = AdvanceButton(f, f.InputRow("q75-headers-zeroed.jpg"));
    ASSERT_NE(offer, nullptr);
    // The list lays its cell widgets out again on its next pass after the column widened.
    const int offerText = offer->fontMetrics().horizontalAdvance(offer->text());
    WaitFor([&] { return offerText <= offer->width(); }, 2000);
    EXPECT_LE(offerText, offer->width()) << "the offer is cut";
    const QString notice = NoticeText(f);
    EXPECT_TRUE(notice.startsWith("Repair process completed.\nRepaired: 1 of 5 photos.\n")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("Not repaired: q75-cut-70.jpg, q75-headers-zeroed.jpg")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("No damage found, nothing rebuilt: q75.jpg, im.jpg")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("picture data still damaged")) << notice.toStdString();
    // The whole message is in sight above the OK button.
    CompletionMsg* dialog = f.window->CompletionMsgObj;
    EXPECT_LE(dialog->label_2->heightForWidth(dialog->label_2->width()), dialog->label_2->height());
    EXPECT_GT(dialog->label_2->geometry().top(), dialog->label_3->geometry().bottom());
    // Not every photo was repaired: no success mark.
    EXPECT_FALSE(dialog->label_5->styleSheet().contains("Mark.png"));
    EXPECT_LE(dialog->label_2->geometry().bottom(), dialog->OkBtn_2->geometry().top());

    // Saved: a sound header's copy keeps every byte of picture data, the
    // pixels are the photo's own; a copy nothing was mended in is not saved.
    f.chosenFolder = f.tree.MakeDir("saved");
    f.window->SaveRepairBtn_2->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString saved = f.chosenFolder + "/RepairedFiles/" + c.name;
        EXPECT_EQ(QFileInfo::exists(saved), !QByteArray(c.said).startsWith("Not repaired"));
        if (!c.saved.isEmpty()) {
            EXPECT_EQ(ReadFile(saved), c.saved);
        }
        if (QByteArray(c.said) == "No damage found") {
            EXPECT_EQ(DifferingPixels(saved, inputs[int(&c - cases)]), 0);
        }
    }

    // A photo whose header and scan start were zeroed, given a sample from
    // another encoder: nothing comes of it, and the notice and the row say so.
    const QString wiped = f.tree.Write("photos/im-first-600-zeroed.jpg", Zeroed(im, 0, 600));
    f.answers.insert("BackDlg", "YesBtn");
    f.window->BackBtn_2->click();
    f.AddByDialog({wiped});
    for (int i = 0; i < f.window->m_treeFileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = f.window->m_treeFileList->topLevelItem(i);
        file->setCheckState(0, file->text(1) == wiped ? Qt::Checked : Qt::Unchecked);
    }
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion(2));
    QTreeWidgetItem* row = f.InputRow("im-first-600-zeroed.jpg");
    ASSERT_NE(row, nullptr);
    const QString sample = JpegFixture("q75ref.jpg");
    f.window->m_chooseSample = [sample](QWidget*, const QString&) { return sample; };
    f.answers.insert("AdvancedRepair", "NextBtn");
    f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,RefRepairBtn");
    QTest::mouseClick(AdvanceButton(f, row), Qt::LeftButton);
    ASSERT_TRUE(f.WaitForCompletion(3));
    EXPECT_EQ(MainChild(row), nullptr);
    EXPECT_EQ(NoteOf(row), "Not repaired");
    EXPECT_NE(AdvanceButton(f, row), nullptr);
    EXPECT_EQ(NoticeText(f).section('\n', 0, 2),
              "Repair process completed.\nRepaired: 0 of 1 photos.\nNot repaired: im-first-600-zeroed.jpg");
}

// After a run that mended some photos and not others, Select All and the
// rows' own boxes tick only what was mended, and Save writes only that, so the
// success notice is never shown over a copy as damaged as its photo.
TEST(DamagedPhotoWindow, OnlyMendedPhotosAreOfferedForSaving)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const auto savedNotice = std::make_shared<QString>();
    const auto answer = f.window->m_runModal;
    f.window->m_runModal = [savedNotice, answer](QDialog* dialog) {
        if (dialog->objectName() == QLatin1String("SavingFinishDlg"))
            *savedNotice = dialog->findChild<QLabel*>("label")->text();
        answer(dialog);
    };
    const QByteArray q75 = ReadFile(JpegFixture("q75.jpg"));
    const int sos = SosOffset(q75);
    struct Input
    {
        const char* name;
        QByteArray bytes;
        bool saved;
    };
    const Input inputs[] = {
        {"midzero.jpg", Zeroed(q75, sos + (q75.size() - sos) / 2 - 512, 1024), false},
        {"headzero.jpg", Zeroed(q75, 0, sos), false},
        {"cut70.jpg", q75.left(q75.size() * 7 / 10), false},
        {"tables.jpg", DamageTables(q75), true},
    };
    QStringList paths;
    for (const Input& input : inputs)
        paths << f.tree.Write(QStringLiteral("photos/") + input.name, input.bytes);
    f.AddByDialog(paths);
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    EXPECT_TRUE(NoticeText(f).contains("Repaired: 1 of 4 photos.\nNot repaired: midzero.jpg, headzero.jpg, cut70.jpg"))
        << NoticeText(f).toStdString();

    QTreeWidget* list = f.window->m_treeRepairList;
    QList<QTreeWidgetItem*> unmended;
    for (const char* name : {"midzero.jpg", "cut70.jpg"}) {
        QTreeWidgetItem* main = MainChild(f.InputRow(name));
        ASSERT_NE(main, nullptr) << name;
        EXPECT_EQ(main->text(1), "Not repaired: picture data damaged");
        unmended << main;
    }
    const auto noneTicked = [&] {
        for (QTreeWidgetItem* row : unmended) {
            if (row->checkState(0) != Qt::Unchecked)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(noneTicked());
    EXPECT_EQ(MainChild(f.InputRow("tables.jpg"))->checkState(0), Qt::Checked);
    EXPECT_EQ(f.window->checkBox1_2->checkState(), Qt::Checked);
    f.Shot(f.window.get(), "only-mended-offered");
    // A click on where the box of such a row would be, and Select All off and
    // on again, tick nothing of them.
    for (QTreeWidgetItem* row : unmended)
        ClickTick(list, row);
    EXPECT_TRUE(noneTicked());
    QTest::mouseClick(f.window->checkBox1_2, Qt::LeftButton);
    QTest::mouseClick(f.window->checkBox1_2, Qt::LeftButton);
    EXPECT_EQ(f.window->checkBox1_2->checkState(), Qt::Checked);
    EXPECT_TRUE(noneTicked());

    f.chosenFolder = f.tree.MakeDir("saved");
    ASSERT_TRUE(f.window->SaveRepairBtn_2->isEnabled());
    f.window->SaveRepairBtn_2->click();
    EXPECT_TRUE(f.shown.contains("SavingFinishDlg"));
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join('\n').toStdString();
    // The photos left out are named beside the success.
    EXPECT_EQ(*savedNotice,
              "Image(s) saved successfully.\nNot saved, not repaired: midzero.jpg, headzero.jpg, cut70.jpg");
    for (const Input& input : inputs) {
        const QString saved = f.chosenFolder + "/RepairedFiles/" + input.name;
        EXPECT_EQ(QFileInfo::exists(saved), input.saved) << input.name;
        if (input.saved) {
            EXPECT_TRUE(DecodesCleanly(saved)) << input.name;
        }
    }
}

// ImageMagick's photo with damaged quantisation tables, once with sound
// picture data and once with a stretch of its scan data zeroed too: the
// header of both is mended, and both may be saved, but the second's picture
// stays damaged (djpeg finds corrupt data in it). Its row and the notice
// after the save say so by name; the sound one is named in neither.
TEST(DamagedPhotoWindow, ASavedPhotoWhosePictureIsStillDamagedIsNamedSo)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    // What the saving-finished dialog showed; kept past the test's end,
    // when the window's closing question still passes through.
    struct Finished
    {
        QString text;
        int height = 0;
        bool fits = false;
    };
    const auto seen = std::make_shared<Finished>();
    const auto answer = f.window->m_runModal;
    f.window->m_runModal = [seen, answer](QDialog* dialog) {
        if (dialog->objectName() == QLatin1String("SavingFinishDlg")) {
            auto* label = dialog->findChild<QLabel*>("label");
            auto* ok = dialog->findChild<QPushButton*>("OkButton");
            seen->text = label->text();
            seen->height = dialog->height();
            auto* folderText = dialog->findChild<QLabel*>("label_3");
            seen->fits = label->heightForWidth(label->width()) <= label->height()
                         && label->geometry().bottom() < ok->geometry().top()
                         && folderText->heightForWidth(folderText->width()) <= folderText->height()
                         && folderText->geometry().bottom() < ok->geometry().top()
                         && ok->geometry().bottom() < dialog->height();
        }
        answer(dialog);
    };
    const QByteArray im = ReadFile(JpegFixture("im.jpg"));
    const QByteArray tables = DamageQuantisation(im);
    const int sos = SosOffset(tables);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool stillDamaged;
    } cases[] = {
        {"im-tables.jpg", tables, false},
        {"im-tables-scan.jpg", Zeroed(tables, sos + (tables.size() - sos) / 2 - 512, 1024), true},
    };
    QStringList inputs;
    for (const auto& c : cases)
        inputs << f.tree.Write(QStringLiteral("photos/") + c.name, c.bytes);
    f.AddByDialog(inputs);
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* main = MainChild(f.InputRow(c.name));
        ASSERT_NE(main, nullptr);
        const QString out = f.window->OutputPathOf(main);
        const ToolOutput djpeg = ToolRunner::Run("djpeg", {"-outfile", "/dev/null", out});
        EXPECT_EQ(djpeg.text.contains("Corrupt JPEG data"), c.stillDamaged) << djpeg.text.constData();
        EXPECT_EQ(main->text(1), c.stillDamaged ? "Header repaired, picture data still damaged" : "Repaired");
        EXPECT_EQ(main->checkState(0), Qt::Checked);
    }

    f.chosenFolder = f.tree.MakeDir("saved");
    ASSERT_TRUE(f.window->SaveRepairBtn_2->isEnabled());
    f.window->SaveRepairBtn_2->click();
    ASSERT_TRUE(f.shown.contains("SavingFinishDlg"));
    for (const auto& c : cases)
        EXPECT_TRUE(QFileInfo::exists(f.chosenFolder + "/RepairedFiles/" + c.name)) << c.name;
    std::printf("save notice: %s\n", qPrintable(QString(seen->text).replace('\n', " / ")));
    EXPECT_EQ(seen->text, "Image(s) saved successfully.\nSaved, picture data still damaged: im-tables-scan.jpg");
    // The names are in sight above the OK button, the dialog grown for them.
    EXPECT_TRUE(seen->fits);
    EXPECT_GE(seen->height, 180);
}

namespace {

// The last 40 values of a photo's first quantisation table changed.
QByteArray LastValuesChanged(QByteArray bytes)
{
    const int dqt = int(FindMarker(bytes, 0xFFDB));
    for (int i = 24; i < 64; ++i)
        bytes[dqt + 5 + i] = char(uchar(bytes[dqt + 5 + i]) ^ 0x55);
    return bytes;
}

} // namespace

// Photos whose tables were damaged: those of tables the store holds (cjpeg's
// quality 89, ffmpeg's MJPEG) come back to their pictures, which is what is
// saved; a quality it has no room for (79, by cjpeg and by ImageMagick) and
// ImageMagick's own Huffman tables stay damaged, and the rows, the closing
// notice and the saving notice say so by name, never that there was no
// damage. A second run says the same.
TEST(DamagedPhotoWindow, DamagedTablesAreMendedOrNamedSo)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const auto savedNotice = std::make_shared<QString>();
    const auto answer = f.window->m_runModal;
    f.window->m_runModal = [savedNotice, answer](QDialog* dialog) {
        if (dialog->objectName() == QLatin1String("SavingFinishDlg"))
            *savedNotice = dialog->findChild<QLabel*>("label")->text();
        answer(dialog);
    };
    struct Case
    {
        const char* name;   // of the photo made by make-jpegs.sh, damaged
        QByteArray (*damage)(QByteArray);
        const char* said;   // the main row's words, or the line under a row without one
        bool saved;
    };
    const Case cases[] = {
        {"grain89.jpg", DamageTables, "Repaired", true},
        {"mjpeg3.jpg", DamageSymbolsAndQuantisation, "Repaired", true},
        {"imgrain79.jpg", LastValuesChanged, "Not repaired: quantisation table damaged", false},
        {"grain79.jpg", DamageTables, "Header partly repaired, quantisation table still damaged", true},
        {"im.jpg", DamageTables, "Not repaired: Huffman table damaged", false},
    };
    std::vector<std::pair<QString, QByteArray>> photos;
    for (const Case& c : cases)
        photos.emplace_back(c.name, c.damage(ReadFile(JpegFixture(c.name))));
    const QStringList inputs = RepairPhotos(f, photos);
    ASSERT_FALSE(inputs.isEmpty());
    f.Shot(f.window.get(), "damaged-tables");
    int matching = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* row = f.InputRow(c.name);
        ASSERT_NE(row, nullptr);
        QTreeWidgetItem* main = MainChild(row);
        const QString said = SaidOf(row);
        Said(f, row, JpegFixture(c.name));
        EXPECT_EQ(said, c.said);
        matching += said == QLatin1String(c.said) ? 1 : 0;
        if (main) {
            EXPECT_EQ(main->checkState(0), c.saved ? Qt::Checked : Qt::Unchecked);
        }
    }
    std::printf("rows whose text matches what was done: %d of %d photos\n", matching, int(std::size(cases)));
    const QString notice = NoticeText(f);
    EXPECT_TRUE(notice.contains("Repaired: 2 of 5 photos.")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("Header partly repaired, tables still damaged: grain79.jpg")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("Not repaired: imgrain79.jpg, im.jpg")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("No damage found")) << notice.toStdString();

    // What is saved: the mended pictures as their encoders made them, and
    // the partly mended one, named in the notice with those not saved.
    f.chosenFolder = f.tree.MakeDir("saved");
    ASSERT_TRUE(f.window->SaveRepairBtn_2->isEnabled());
    f.window->SaveRepairBtn_2->click();
    ASSERT_TRUE(f.shown.contains("SavingFinishDlg"));
    std::printf("save notice: %s\n", qPrintable(QString(*savedNotice).replace('\n', " / ")));
    EXPECT_EQ(*savedNotice, "Image(s) saved successfully.\nSaved, tables still damaged: grain79.jpg\n"
                            "Not saved, not repaired: imgrain79.jpg, im.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString saved = f.chosenFolder + "/RepairedFiles/" + c.name;
        EXPECT_EQ(QFileInfo::exists(saved), c.saved);
        if (QByteArray(c.said) == "Repaired") {
            EXPECT_EQ(DifferingPixels(saved, JpegFixture(c.name)), 0);
        }
    }

    // Back, and the photo of the unstored quality again: the same words.
    f.answers.insert("BackDlg", "YesBtn");
    f.window->BackBtn_2->click();
    for (int i = 0; i < f.window->m_treeFileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = f.window->m_treeFileList->topLevelItem(i);
        file->setCheckState(0, file->text(1) == inputs[2] ? Qt::Checked : Qt::Unchecked);
    }
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion(2));
    QTreeWidgetItem* again = f.InputRow("imgrain79.jpg");
    ASSERT_NE(again, nullptr);
    ASSERT_NE(MainChild(again), nullptr);
    EXPECT_EQ(MainChild(again)->text(1), "Not repaired: quantisation table damaged");
    EXPECT_TRUE(NoticeText(f).contains("Not repaired: imgrain79.jpg")) << NoticeText(f).toStdString();
}

// An ImageMagick photo with an Exif thumbnail (exiftool), its first bytes
// zeroed: the search for the header's rest meets the thumbnail's segments
// first. The row says what the main picture gave, never the thumbnail's
// picture as the photo's repair.
TEST(DamagedPhotoWindow, AThumbnailIsNeverThePhotosRepair)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const QByteArray photo = ReadFile(JpegFixture("tim.jpg"));
    ASSERT_EQ(DifferingPixels(JpegFixture("tim.jpg"), JpegFixture("im.jpg")), 0);
    ASSERT_FALSE(RepairPhotos(f, {{"tim-first-64-zeroed.jpg", Zeroed(photo, 0, 64)}}).isEmpty());
    QTreeWidgetItem* row = f.InputRow("tim-first-64-zeroed.jpg");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Said(f, row, JpegFixture("im.jpg")), "Repaired 160x120");
    ASSERT_NE(MainChild(row), nullptr);
    EXPECT_EQ(DifferingPixels(f.window->OutputPathOf(MainChild(row)), JpegFixture("im.jpg")), 0);
}
