// The two dialogs of an advance repair on their own, and the whole way from
// a row's Advance Repair button to the run, on JPEGs whose header was wiped.

#include "tests/photorepair/engine/RepairFixture.h"
#include "tests/photorepair/heic/HeicInputs.h"
#include "tests/photorepair/workflow/WindowFixture.h"

#include "photorepair/results/MessageBox.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/AdvancedRepairDlg.h"
#include "photorepair/workflow/ReferenceFileDlg.h"
#include "photorepair/workflow/RepairIdentity.h"
#include "platform/plist/LanguageType.h"
#include "platform/plist/PlistFormat.h"
#include "platform/tools/ToolRunner.h"
#include "tests/support/MarkingTranslator.h"

#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QFileInfo>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct SampleCase
{
    const char* suffix;
    const char* chosen;         // what the file dialog answers
    const char* filter;         // filter it is asked with; "" = not asked
    const char* prompt;
    bool boxShown;
    bool repairEnabled;         // also whether the box is enabled
    unsigned char jpegJob;
    unsigned char heicJob;
};

QString Explanation(const char* suffix, const char* layout)
{
    ZuderazTalwickApp app;
    ReferenceFileDlg sample(app, [](QWidget*, const QString&) { return QString(); });
    AdvancedRepairDlg dialog(app, &sample, [](QDialog*) {});
    dialog.SetExplanation(QString::fromLatin1(suffix), QString::fromLatin1(layout));
    return dialog.label->text();
}

// A photo whose header was wiped and one whose tables were damaged, repaired
// and saved into the fixture's folder "saved" (the first offers Advance
// Repair, the second is written), then the first repaired from a sample.
// Gives the wiped photo's row.
QTreeWidgetItem* SampleRunAfterASave(WindowFixture& f)
{
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    const int sos = HeaderSegments(bytes).back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    const QString wiped = f.tree.Write("photos/wiped.jpg", bytes);
    const QString damaged = f.tree.Write("photos/damaged.jpg", DamageTables(ReadFile(JpegFixture("q75t.jpg"))));
    f.answers.insert("CompletionMsg", "OkBtn_2");
    f.AddByDialog({wiped, damaged});
    f.window->StartRepairFilesBtn->click();
    if (!f.WaitForCompletion())
        return nullptr;
    QTreeWidgetItem* failed = f.InputRow("wiped.jpg");
    if (!failed || failed->text(4) != "2")
        return nullptr;
    f.chosenFolder = f.tree.MakeDir("saved");
    f.window->SaveRepairBtn_2->click();
    if (!QFileInfo::exists(f.chosenFolder + "/RepairedFiles/damaged.jpg"))
        return nullptr;
    f.window->m_chooseSample = [](QWidget*, const QString&) { return JpegFixture("q75ref.jpg"); };
    f.answers.insert("AdvancedRepair", "NextBtn");
    f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,RefRepairBtn");
    f.window->OnClickAddReference(failed->text(5).toInt());
    return f.WaitForCompletion(2) && failed->text(4) == "5" ? failed : nullptr;
}

} // namespace

TEST(ReferenceFileDlgTest, BrowseArmsTheJobOfTheDamagedFilesFormat)
{
    const SampleCase cases[] = {
        {"jpg", "/s/ok.jpg", "Images (*.JPEG *.JPG *.jpg *.jpeg )", "Add a sample JPEG :", true, true, 1, 0},
        {"Jpg", "/s/ok.jpg", "Images (*.JPEG *.JPG *.jpg *.jpeg )", "Add a sample JPEG :", true, true, 1, 0},
        {"JPEG", "", "Images (*.JPEG *.JPG *.jpg *.jpeg )", "Add a sample JPEG :", true, false, 1, 0},
        {"heic", "/s/ok.heic", "Images (*.HEIC *.HEIF *.heic *.heif)", "Add a sample HEIC :", false, true, 0, 1},
        {"HEIC", "", "Images (*.HEIC *.HEIF *.heic *.heif)", "Add a sample HEIC :", false, false, 0, 1},
        {"png", "/s/ok.png", "", "", true, false, 0, 0},
    };
    for (const SampleCase& c : cases) {
        ZuderazTalwickApp app;
        QString asked;
        ReferenceFileDlg dialog(app, [&](QWidget*, const QString& filter) {
            asked = filter;
            return QString::fromLatin1(c.chosen);
        });
        dialog.show();
        app.m_CurrentSuffix = QString::fromLatin1(c.suffix);
        // A job armed earlier in the other format must not survive Browse.
        app.m_bJpegRefRepairJob = c.heicJob;
        app.m_bHeicRefRepairJob = c.jpegJob;
        app.m_bRefApplyToAll = 1;
        dialog.PrepareForMode();
        EXPECT_FALSE(dialog.RefRepairBtn->isEnabled()) << c.suffix;
        EXPECT_FALSE(dialog.refe_CheckBox->isEnabled()) << c.suffix;
        dialog.RefBrowse_Btn->click();
        if (c.filter[0] == '\0') {
            // No format to ask for: nothing armed, nothing asked.
            EXPECT_TRUE(asked.isEmpty()) << c.suffix;
            EXPECT_EQ(app.m_bJpegRefRepairJob + app.m_bHeicRefRepairJob, 0) << c.suffix;
            EXPECT_FALSE(dialog.RefRepairBtn->isEnabled()) << c.suffix;
            continue;
        }
        EXPECT_EQ(asked, c.filter) << c.suffix;
        EXPECT_EQ(dialog.label->text(), c.prompt) << c.suffix;
        EXPECT_EQ(dialog.refe_CheckBox->isVisible(), c.boxShown) << c.suffix;
        EXPECT_EQ(dialog.RefRepairBtn->isEnabled(), c.repairEnabled) << c.suffix;
        EXPECT_EQ(dialog.refe_CheckBox->isEnabled(), c.repairEnabled) << c.suffix;
        EXPECT_EQ(dialog.RefPath_Edit->toPlainText(), c.chosen) << c.suffix;
        EXPECT_EQ(app.m_RefFilePath, c.chosen) << c.suffix;
        EXPECT_EQ(app.m_bJpegRefRepairJob, c.jpegJob) << c.suffix;
        EXPECT_EQ(app.m_bHeicRefRepairJob, c.heicJob) << c.suffix;
        // JPEG Browse starts without "apply to all"; HEIC leaves it alone.
        EXPECT_EQ(app.m_bRefApplyToAll, c.jpegJob ? 0 : 1) << c.suffix;

        dialog.cancle->click();
        EXPECT_FALSE(dialog.isVisible()) << c.suffix;
        EXPECT_FALSE(dialog.RefRepairBtn->isEnabled()) << c.suffix;
        EXPECT_EQ(app.m_bJpegRefRepairJob + app.m_bHeicRefRepairJob + app.m_bRefApplyToAll, 0) << c.suffix;
    }
}

TEST(AdvancedRepairDlgTest, ExplanationFollowsTheSuffixAsWritten)
{
    const QString jpeg = Explanation("jpg", "");
    EXPECT_EQ(Explanation("JPEG", ""), jpeg);
    // Whole sentences with one blank between them, wrapped by the label, the
    // heading alone bold.
    EXPECT_EQ(jpeg, "<b>Advanced Repair</b><br/>Use this option to repair severely damaged JPEG. Click Next to "
                    "add a 'sample JPEG' of the same format, shot using the same device. The sample and the "
                    "damaged JPEGs remain unchanged during repair process.");
    EXPECT_EQ(Explanation("heic", "standard"),
              "<b>Advanced Repair</b><br/>Use this option to repair severely damaged HEIC. Click Next to add a "
              "'sample HEIC standard' of the same format. The sample and the damaged HEIC remain unchanged "
              "during repair process.");
    // A mixed-case JPEG suffix and any other suffix keep the general text.
    const QString general = Explanation("Jpg", "");
    EXPECT_EQ(Explanation("png", ""), general);
    EXPECT_NE(general, jpeg);
    EXPECT_TRUE(general.contains("Click &quot;Next&quot; to add a 'sample JPEG' of the same format")) << general.toStdString();
}

TEST(AdvancedRepairDlgTest, HeicLayoutNames)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {6, "standard_selfie"}, {35, "standard_selfie"}, {48, "standard"}, {49, "Three_RatioFour"},
        {71, "Three_RatioFour"}, {433, "High_MP_Camera"}, {0, ""}, {47, ""}, {1000, ""},
    };
    for (const auto& [count, name] : cases)
        EXPECT_EQ(HeicLayoutName(count), name) << count;
}

TEST(AdvancedRepairDlgTest, GeometryFollowsTheLastLanguageSetAndLanguageChanges)
{
    const std::pair<bool ZuderazTalwickApp::*, QRect> cases[] = {
        {&ZuderazTalwickApp::bEnLocale, QRect(140, 55, 340, 151)},
        {&ZuderazTalwickApp::bGermanLocale, QRect(140, 45, 340, 191)},
        {&ZuderazTalwickApp::bSpanish, QRect(140, 45, 340, 191)},
        {&ZuderazTalwickApp::bChinese, QRect(140, 55, 391, 151)},
        {&ZuderazTalwickApp::bJapanese, QRect(140, 55, 340, 151)},
    };
    for (const auto& [flag, rect] : cases) {
        ZuderazTalwickApp app;
        ReferenceFileDlg sample(app, [](QWidget*, const QString&) { return QString(); });
        AdvancedRepairDlg dialog(app, &sample, [](QDialog*) {});
        dialog.SetExplanation("jpg", "");
        app.*flag = true; // English stays set: the later flag wins
        MarkingTranslator marks;
        QCoreApplication::installTranslator(&marks); // posts the language change
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.label->geometry(), rect);
        EXPECT_EQ(dialog.size(), QSize(502, 275));
        EXPECT_EQ(sample.size(), QSize(514, 232));
        EXPECT_EQ(dialog.NextBtn->text(), "~Next");
        EXPECT_TRUE(dialog.label->text().startsWith("<b>~Advanced Repair</b><br/>~Use this option"))
            << dialog.label->text().toStdString();
        EXPECT_FALSE(dialog.label->font().bold());
        EXPECT_EQ(sample.RefBrowse_Btn->text(), "~Browse");
        QCoreApplication::removeTranslator(&marks);
        QCoreApplication::processEvents();
    }
}

// Three photos whose headers were wiped, two of one name in two folders.
// The pressed row alone is repaired, then "Apply to all" takes the rest.
TEST(AdvanceRepairWindow, PressedRowThenApplyToAll)
{
    WindowFixture f;
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    const int sos = HeaderSegments(bytes).back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    const QStringList damaged = {f.tree.Write("a/wiped.jpg", bytes), f.tree.Write("b/wiped.jpg", bytes),
                                 f.tree.Write("c/other.jpg", bytes)};
    const QString sample = JpegFixture("q75ref.jpg");
    const QStringList before = Fingerprints(damaged + QStringList{sample});
    f.AddByDialog(damaged);
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    const QList<QTreeWidgetItem*> rows = f.InputRows();
    ASSERT_EQ(rows.size(), 3);
    // The rows as a failed repair leaves them: offering Advance Repair.
    for (QTreeWidgetItem* row : rows)
        row->setText(4, "2");
    const int firstChildren = rows[0]->childCount();

    QStringList offered;
    f.window->m_chooseSample = [&](QWidget*, const QString& path) {
        offered << path;
        return sample;
    };
    f.answers.insert("AdvancedRepair", "NextBtn");
    f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,RefRepairBtn");
    f.window->OnClickAddReference(rows[1]->text(5).toInt());
    ASSERT_TRUE(f.WaitForCompletion(2));
    EXPECT_EQ(offered, QStringList{damaged[1]});
    EXPECT_TRUE(f.window->m_pAdvancedRepairDlg->label->text().startsWith("<b>Advanced Repair</b><br/>"));
    EXPECT_FALSE(f.window->m_pReferenceFileDlg->isVisible());
    EXPECT_EQ(rows[0]->text(4), "2");
    EXPECT_EQ(rows[1]->text(4), "5");
    EXPECT_EQ(rows[2]->text(4), "2");
    EXPECT_EQ(rows[0]->childCount(), firstChildren);
    EXPECT_EQ(f.app.m_bJpegRefRepairJob, 0);

    f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,refe_CheckBox,RefRepairBtn");
    f.window->OnClickAddReference(rows[2]->text(5).toInt());
    ASSERT_TRUE(f.WaitForCompletion(3));
    for (QTreeWidgetItem* row : rows) {
        EXPECT_EQ(row->text(4), "5") << row->text(2).toStdString();
        ASSERT_GE(row->childCount(), 1);
        QTreeWidgetItem* rebuilt = row->child(row->childCount() - 1);
        EXPECT_EQ(rebuilt->text(1), "Repaired");
        EXPECT_GE(Psnr(f.window->OutputPathOf(rebuilt), JpegFixture("q75t.jpg")), 40.0);
    }
    EXPECT_EQ(Fingerprints(damaged + QStringList{sample}), before);
}

// After a Save, the result of a later sample run is new and unsaved: Back
// asks before it wipes it, and a No keeps it.
TEST(AdvanceRepairWindow, SampleResultAfterASaveIsAskedForOnBack)
{
    WindowFixture f;
    ASSERT_NE(SampleRunAfterASave(f), nullptr);
    const QString result = f.app.m_TempFolderPath + "wiped.jpg";
    ASSERT_TRUE(QFileInfo::exists(result));

    f.answers.insert("BackDlg", "NoBtn");
    const int asked = f.shown.count("BackDlg");
    f.window->BackBtn_2->click();
    EXPECT_EQ(f.shown.count("BackDlg"), asked + 1);
    EXPECT_TRUE(f.window->frame2->isVisible());
    EXPECT_TRUE(QFileInfo::exists(result));
}

// A Save unticks what it wrote. The sample run of Advance Repair that
// follows ticks its own output alone: what was saved is not offered again,
// and the next Save writes the new output and asks nothing of the others.
TEST(AdvanceRepairWindow, ASampleRunTicksOnlyItsOwnOutput)
{
    WindowFixture f;
    QTreeWidgetItem* failed = SampleRunAfterASave(f);
    QTreeWidgetItem* repaired = f.InputRow("damaged.jpg");
    ASSERT_TRUE(failed && repaired);
    // The ticks of a row and of the outputs below it.
    const std::function<int(QTreeWidgetItem*)> ticked = [&ticked](QTreeWidgetItem* row) {
        int n = row->checkState(0) == Qt::Checked ? 1 : 0;
        for (int i = 0; i < row->childCount(); ++i)
            n += ticked(row->child(i));
        return n;
    };
    EXPECT_EQ(ticked(repaired), 0) << "a saved output is offered again";
    ASSERT_GE(failed->childCount(), 1);
    EXPECT_EQ(failed->child(failed->childCount() - 1)->checkState(0), Qt::Checked);
    EXPECT_TRUE(f.window->SaveRepairBtn_2->isEnabled());
    EXPECT_EQ(f.window->checkBox1_2->checkState(), Qt::PartiallyChecked);

    f.answers.insert("Dialog", "OverwriteBtn");
    f.window->SaveRepairBtn_2->click();
    EXPECT_EQ(f.shown.count("AlreadyExistFileDlg"), 0) << f.shown.join(',').toStdString();
    EXPECT_GE(Psnr(f.chosenFolder + "/RepairedFiles/wiped.jpg", JpegFixture("q75t.jpg")), 40.0);
}

// A sample repair whose output does not fit where the run writes (a 4 KiB
// tmpfs of the test's own, mounted after the first run and filled) is no
// repair: the cut copy goes and the row says why.
TEST(AdvanceRepairWindow, SampleOutputThatDoesNotFitIsReportedNotRepaired)
{
    WindowFixture f;
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    const int sos = HeaderSegments(bytes).back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    f.AddByDialog({f.tree.Write("photos/wiped.jpg", bytes)});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    QTreeWidgetItem* row = f.InputRow("wiped.jpg");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->text(4), "2");
    const QString output = f.app.m_TempFolderPath;
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4k", "tmpfs", output}) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount
    {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{output};
    // One byte takes the tmpfs's only page.
    ASSERT_EQ(ReadFile(f.tree.Write("one-byte", "x")), QByteArray("x"));
    ASSERT_TRUE(QFile::copy(f.tree.Path("one-byte"), output + "full"));
    f.window->m_chooseSample = [](QWidget*, const QString&) { return JpegFixture("q75ref.jpg"); };
    f.answers.insert("AdvancedRepair", "NextBtn");
    f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,RefRepairBtn");
    f.window->OnClickAddReference(row->text(5).toInt());
    ASSERT_TRUE(f.WaitForCompletion(2));
    EXPECT_EQ(row->text(4), "3");
    QStringList children;
    for (int i = 0; i < row->childCount(); ++i)
        children << row->child(i)->text(0) + '|' + row->child(i)->text(4);
    EXPECT_EQ(children,
              QStringList{"A repaired file could not be written: the disk is full or cannot be written.|"});
    EXPECT_EQ(QDir(output).entryList(QDir::Files), QStringList{"full"});
}

// The "Apply to all" box shows what Repair does: a second Browse that
// leaves a tick in sight runs every failed row, one that clears the tick the
// pressed row alone.
TEST(AdvanceRepairWindow, ApplyToAllBoxAndRunAgreeAfterASecondBrowse)
{
    WindowFixture f;
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    const int sos = HeaderSegments(bytes).back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    const QStringList damaged = {f.tree.Write("a/wiped.jpg", bytes), f.tree.Write("b/other.jpg", bytes)};
    f.AddByDialog(damaged);
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    const QList<QTreeWidgetItem*> rows = f.InputRows();
    ASSERT_EQ(rows.size(), 2);
    for (QTreeWidgetItem* row : rows)
        ASSERT_EQ(row->text(4), "2");
    f.window->m_chooseSample = [](QWidget*, const QString&) { return JpegFixture("q75ref.jpg"); };
    f.answers.insert("AdvancedRepair", "NextBtn");
    f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,refe_CheckBox,RefBrowse_Btn,RefRepairBtn");
    f.window->OnClickAddReference(rows[0]->text(5).toInt());
    ASSERT_TRUE(f.WaitForCompletion(2));
    const bool ticked = f.window->m_pReferenceFileDlg->refe_CheckBox->isChecked();
    EXPECT_EQ(rows[0]->text(4), "5");
    EXPECT_EQ(rows[1]->text(4), ticked ? "5" : "2") << "the box showed " << (ticked ? "ticked" : "unticked");
}

// "Apply to all" belongs to the JPEG sample run: a HEIC sample run with the
// flag left set still takes only the pressed row.
TEST(AdvanceRepairWindow, HeicSampleRunIgnoresApplyToAll)
{
    WindowFixture f;
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    const int sos = HeaderSegments(bytes).back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    f.AddByDialog({f.tree.Write("a/wiped.jpg", bytes), f.tree.Write("b/wiped.jpg", bytes),
                   f.tree.Write("c/other.jpg", bytes)});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    const QList<QTreeWidgetItem*> rows = f.InputRows();
    ASSERT_EQ(rows.size(), 3);
    QList<int> children;
    for (QTreeWidgetItem* row : rows) {
        row->setText(4, "2");
        children << row->childCount();
    }
    f.app.m_bHeicRefRepairJob = 1;
    f.app.m_bJpegRefRepairJob = 0;
    f.app.m_bRefApplyToAll = 1;
    f.app.m_nRefRowId = rows[1]->text(5).toInt();
    f.app.m_RefFilePath = JpegFixture("q75ref.jpg");
    f.window->ReferenceRepairProcess();
    ASSERT_TRUE(f.WaitForCompletion(2));
    for (int i : {0, 2}) {
        EXPECT_EQ(rows[i]->text(4), "2") << i;
        EXPECT_EQ(rows[i]->childCount(), children[i]) << i;
    }
    EXPECT_NE(rows[1]->text(4), "2");
}

namespace {

// A 48-tile photo in the iPhone order, 8 by 6, of the heif-enc tiles from
// `first` on.
QByteArray IphonePhoto(int first, HeicWriter::Layout* layout)
{
    HeicWriter::Photo photo;
    photo.units = RealTiles(first + 48).mid(first);
    photo.entryCount = 51;
    photo.gridId = 49;
    photo.hvcC = RealHvcC();
    photo.columns = 8;
    photo.rows = 6;
    return HeicWriter::Write(photo, layout);
}

} // namespace

// A HEIC whose "ftyp" and item locations were destroyed fails the run; its
// row's Advance Repair button, with a sound photo of the same camera and
// layout as the sample, rebuilds it: listed as "Repaired", and what is
// written heif-info lists and heif-convert decodes to the tiles drawn. The
// damaged photo and the sample are left as they were.
TEST(AdvanceRepairWindow, HeicSampleRepairRebuildsAReadablePhoto)
{
    WindowFixture f;
    HeicWriter::Layout layout;
    QByteArray damaged = IphonePhoto(0, &layout);
    damaged.replace(layout.ftypType, 4, "xxxx");
    damaged.replace(layout.ilocType + 4, 8 + 16 * 49, QByteArray(8 + 16 * 49, '\0'));
    const QString damagedPath = f.tree.Write("photos/IMG_0007.HEIC", damaged);
    const QString sample = f.tree.Write("samples/IMG_0100.HEIC", IphonePhoto(3, nullptr));
    const QStringList before = Fingerprints({damagedPath, sample});
    f.AddByDialog({damagedPath});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    QTreeWidgetItem* row = f.InputRow("IMG_0007.HEIC");
    ASSERT_NE(row, nullptr);
    // No output yet: only the line that says the photo was not repaired.
    EXPECT_EQ(f.Children(row), QStringList({"Not repaired | "}));
    auto* advance = f.window->findChild<QPushButton*>("AdvanceRepair_" + row->text(5));
    ASSERT_NE(advance, nullptr);
    ASSERT_TRUE(advance->isEnabled());

    f.window->m_chooseSample = [&](QWidget*, const QString&) { return sample; };
    f.answers.insert("AdvancedRepair", "NextBtn");
    f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,RefRepairBtn");
    advance->click();
    ASSERT_TRUE(f.WaitForCompletion(2));
    ASSERT_EQ(f.Children(row), QStringList({"IMG_0007.HEIC | Repaired"}));
    const QString rebuilt = f.window->OutputPathOf(row->child(0));
    const ToolOutput info = ToolRunner::Run("heif-info", {rebuilt});
    EXPECT_EQ(info.exitCode, 0) << info.text.constData();
    EXPECT_TRUE(info.text.contains("image: 512x384 (id=49), primary")) << info.text.constData();
    const QString png = f.tree.Path("rebuilt.png");
    const ToolOutput decoded = ToolRunner::Run("heif-convert", {rebuilt, png});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.text.constData();
    QStringList montage;
    for (int i = 0; i < 48; ++i)
        montage << HeicFixture(QString("tile-%1.png").arg(i % 8));
    const QString tiles = f.tree.Path("tiles.png");
    montage << "-tile" << "8x6" << "-geometry" << "+0+0" << tiles;
    ASSERT_EQ(ToolRunner::Run("montage", montage).exitCode, 0);
    EXPECT_GT(Psnr(png, tiles), 30.0);
    EXPECT_EQ(Fingerprints({damagedPath, sample}), before);
}

// Cancel on either dialog starts nothing and leaves no job armed.
TEST(AdvanceRepairWindow, CancelStartsNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"cancle", ""},
        {"NextBtn", "cancle"},
        {"NextBtn", "RefBrowse_Btn,cancle"},
        {"NextBtn", "Escape"},
    };
    for (const auto& [first, second] : cases) {
        WindowFixture f;
        QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
        bytes.replace(0, HeaderSegments(bytes).back().offset, QByteArray(HeaderSegments(bytes).back().offset, '\0'));
        f.AddByDialog({f.tree.Write("wiped.jpg", bytes)});
        f.window->StartRepairFilesBtn->click();
        ASSERT_TRUE(f.WaitForCompletion());
        QTreeWidgetItem* row = f.InputRows().value(0);
        const int children = row->childCount();
        const QString status = row->text(4);
        f.window->m_chooseSample = [](QWidget*, const QString&) { return JpegFixture("q75ref.jpg"); };
        f.answers.insert("AdvancedRepair", first);
        f.answers.insert("ReferenceFileDlg", second);
        f.window->OnClickAddReference(row->text(5).toInt());
        // A late Repair press finds nothing armed.
        f.window->m_pReferenceFileDlg->RefRepairBtn->setEnabled(true);
        f.window->m_pReferenceFileDlg->RefRepairBtn->click();
        EXPECT_FALSE(f.window->RepairThread().isRunning()) << first << " " << second;
        EXPECT_EQ(row->text(4), status);
        EXPECT_EQ(row->childCount(), children);
        EXPECT_EQ(f.app.m_bJpegRefRepairJob + f.app.m_bHeicRefRepairJob, 0) << first << " " << second;
    }
}

// More Tools starts the sibling's program detached and this window closes
// without the exit question; a sibling that is missing or does not start
// leaves the window as it is.
TEST(MoreToolsMenu, StartsTheSiblingThenCloses)
{
    struct Case
    {
        const char* action;
        bool starts;
        bool closes;
    };
    const Case cases[] = {{"video", true, true}, {"video", false, false}, {"photo", true, false}};
    for (const Case& c : cases) {
        TestTree tree;
        const QString video = tree.WriteScript("suite/Deravidiv.app/Contents/MacOS/Deravidiv", "exit 0\n");
        ZuderazTalwickApp app;
        app.m_VideoRepairAppPath = tree.Path("suite/Deravidiv.app");
        app.m_VovirUdarorudAppPath = tree.Path("suite/Vuvazove.app"); // not installed
        BrowseRepair window(app);
        QStringList shown;
        window.m_runModal = [&](QDialog* dialog) {
            shown << dialog->objectName();
            dialog->close();
        };
        QStringList started;
        window.m_startDetached = [&](const QString& program, const QStringList& args) {
            started << program << args;
            return c.starts;
        };
        window.show();
        EXPECT_FALSE(window.m_VovirUdarorudAction->isEnabled());
        EXPECT_TRUE(window.m_VideoRepairAction->isEnabled());
        QList<QAction*> entries;
        for (QAction* entry : window.m_MoreToolsButton->menu()->actions()) {
            if (!entry->isSeparator())
                entries << entry;
        }
        EXPECT_EQ(entries, (QList<QAction*>{window.m_VovirUdarorudAction, window.m_VideoRepairAction}));
        (QString(c.action) == "video" ? window.m_VideoRepairAction : window.m_VovirUdarorudAction)->trigger();
        EXPECT_EQ(window.isVisible(), !c.closes) << c.action << c.starts;
        EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
        if (QString(c.action) == "video")
            EXPECT_EQ(started, QStringList{QFileInfo(video).absoluteFilePath()});
        else
            EXPECT_TRUE(started.isEmpty());
        window.m_runModal = [&](QDialog* dialog) {
            app.m_CloseButtonName = "YesBtn";
            dialog->close();
        };
    }
}

// A language chosen in the menu is stored in the own list and in the lists
// of the siblings present; no list is made for a sibling that is missing.
// The start copies the own language into the siblings' lists.
TEST(LanguageMenu, ChoiceIsSharedWithTheSiblingsPresent)
{
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "<key>LanguageType</key>\n<integer>2</integer>\n</dict>\n</plist>\n";
    TestTree tree;
    const QString exeDir = tree.MakeDir("suite/Vuvazove.app/Contents/Resources/Rureduzid.app/Contents/Resources/Rureduzid.app/Contents/MacOS");
    const QString own =
        tree.Write("suite/Vuvazove.app/Contents/Resources/Rureduzid.app/Contents/Resources/VAVUDOvuz.plist", plist);
    const QString recovery =
        tree.Write("suite/Vuvazove.app/Contents/Resources/Vuvazove.plist", QByteArray(plist).replace(">2<", ">0<"));
    const QString video = tree.Path("suite/Vuvazove.app/Contents/Resources/Deravidiv.app/Contents/Resources/"
                                    "Deravidiv.plist");
    ZuderazTalwickApp app;
    GetOtherAppsPlistPathVovirUdarorud(app, exeDir);
    EXPECT_EQ(QFileInfo(app.m_LinkPlistPath).canonicalFilePath(), QFileInfo(own).canonicalFilePath());
    EXPECT_EQ(ReadLanguageType(recovery), 2);
    EXPECT_FALSE(QFileInfo::exists(video));

    BrowseRepair window(app);
    window.m_runModal = [&](QDialog* dialog) {
        app.m_CloseButtonName = "YesBtn";
        dialog->close();
    };
    ASSERT_NE(window.m_LanguageButton, nullptr);
    QStringList entries;
    for (QAction* entry : window.m_LanguageButton->menu()->actions())
        entries << entry->text() + (entry->isChecked() ? "*" : "");
    EXPECT_EQ(entries, QStringList({"English", "German", "French*", "Italian", "Spanish"}));
    EXPECT_TRUE(app.bFrenchLocale);

    const std::pair<int, bool ZuderazTalwickApp::*> choices[] = {
        {3, &ZuderazTalwickApp::bItalian}, {1, &ZuderazTalwickApp::bGermanLocale}, {0, &ZuderazTalwickApp::bEnLocale}};
    for (const auto& [language, flag] : choices) {
        window.m_languageActions[language]->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(app.*flag) << language;
        EXPECT_EQ(app.bEnLocale + app.bGermanLocale + app.bFrenchLocale + app.bItalian + app.bSpanish +
                      app.bJapanese + app.bChinese,
                  1);
        EXPECT_EQ(ReadLanguageType(own), language);
        EXPECT_EQ(ReadLanguageType(recovery), language);
        EXPECT_FALSE(QFileInfo::exists(video));
        for (int i = 0; i < window.m_languageActions.size(); ++i)
            EXPECT_EQ(window.m_languageActions[i]->isChecked(), i == language) << language << " " << i;
    }
}

// The own list takes the choice even when it held no language yet; its other
// keys stay.
TEST(LanguageMenu, OwnListWithoutALanguageTakesTheChoice)
{
    TestTree tree;
    const QString own = tree.Write("VAVUDOvuz.plist",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                   "<key>KBLink_EN</key><string>https://kb.example/en</string>\n</dict>\n</plist>\n");
    ZuderazTalwickApp app;
    app.m_LinkPlistPath = own;
    BrowseRepair window(app);
    ASSERT_NE(window.m_LanguageButton, nullptr);
    window.m_languageActions[3]->trigger();
    EXPECT_TRUE(app.bItalian);
    EXPECT_EQ(ReadLanguageType(own), 3);
    QSettings links(own, PlistFormat());
    EXPECT_EQ(links.value("KBLink_EN").toString(), "https://kb.example/en");
}

TEST(LanguageMenu, NoChoiceWhenTheInterfaceIsFixed)
{
    ZuderazTalwickApp app;
    app.bRavelindLanguage = true;
    BrowseRepair window(app);
    window.m_runModal = [&](QDialog* dialog) {
        app.m_CloseButtonName = "YesBtn";
        dialog->close();
    };
    EXPECT_EQ(window.m_LanguageButton, nullptr);
    EXPECT_TRUE(window.m_languageActions.isEmpty());
}

// A release build has no language menu: no button for it on the home
// screen, where it would stand as a blank first button.
TEST(LanguageMenu, NoneInAReleaseBuild)
{
    ZuderazTalwickApp app;
    app.bLanguageMenu = false;
    BrowseRepair window(app);
    window.m_runModal = [&](QDialog* dialog) {
        app.m_CloseButtonName = "YesBtn";
        dialog->close();
    };
    window.show();
    EXPECT_EQ(window.m_LanguageButton, nullptr);
    EXPECT_TRUE(window.m_languageActions.isEmpty());
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isVisible() && button->styleSheet().contains("Lang ")) << button->objectName().toStdString();
}

namespace {

// What the help and support entries of a window did: the dialogs it showed
// (closed at once), the texts of its message boxes, the addresses it opened.
struct HelpWatch
{
    HelpWatch(BrowseRepair& window, ZuderazTalwickApp& app)
    {
        // The window's seams call back into this object, which stays put.
        window.m_runModal = [this, &app](QDialog* dialog) {
            shown << dialog->objectName();
            if (auto* box = qobject_cast<MessageBox*>(dialog))
                messages << box->label_2->text();
            app.m_CloseButtonName = "YesBtn";
            dialog->close();
        };
        window.m_openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    QStringList shown;
    QStringList messages;
    QList<QUrl> opened;
    HelpWatch(const HelpWatch&) = delete;
    HelpWatch& operator=(const HelpWatch&) = delete;
};

} // namespace

// Help, support and update: links of the interface language from the links
// list, opened only for web, mail and local help pages; Update contacts
// nothing and says that it cannot check.
TEST(HelpMenu, LinksOfTheLanguageAndNoUpdateCheck)
{
    TestTree tree;
    const QString links = tree.Write(
        "VAVUDOvuz.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>KBLink_EN</key><string>https://kb.example/en</string>\n"
        "<key>KBLink_DE</key><string>file:///etc/passwd</string>\n"
        "<key>EmailToSupport_EN</key><string>help@support.example</string>\n"
        "<key>EmailToSupport_DE</key><string>javascript:alert(1)</string>\n"
        "</dict>\n</plist>\n");
    struct Case
    {
        bool german;
        const char* kb;   // "" = nothing opened
        const char* mail;
    };
    const Case cases[] = {{false, "https://kb.example/en", "mailto:help@support.example"}, {true, "", ""}};
    for (const char* language : {"EN", "DE"})
        tree.Write(QStringLiteral("Resources/HelpPhoto_%1/home.html").arg(language), "<html></html>");
    for (const Case& c : cases) {
        ZuderazTalwickApp app;
        app.m_LinkPlistPath = links;
        app.m_ResourcePath = tree.Path("Resources");
        BrowseRepair window(app);
        HelpWatch watch(window, app);
        QStringList& shown = watch.shown;
        QStringList& messages = watch.messages;
        QList<QUrl>& opened = watch.opened;
        SetPhotoLanguageFlags(app, c.german ? 1 : 0);
        window.m_ViewKBAction->trigger();
        EXPECT_EQ(opened.value(0).toString(), c.kb);
        opened.clear();
        window.m_EmailSupportAction->trigger();
        EXPECT_EQ(opened.value(0).toString(), c.mail);
        opened.clear();
        window.m_HelpTopicsAction->trigger();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].toLocalFile(),
                  tree.Path("Resources") + (c.german ? "/HelpPhoto_DE/home.html" : "/HelpPhoto_EN/home.html"));
        opened.clear();

        window.UpdateBtn->click();
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(messages.value(0), "Checking for updates is not available in this build.");
        window.m_AboutAction->trigger();
        EXPECT_EQ(shown.value(1), "AboutDlg");
        EXPECT_TRUE(messages.value(1).startsWith("Zuderaz Repair for Photo\nVersion")) << messages.value(1).toStdString();
    }
}

// The program names itself with its own version, which About shows; the
// record of the installed version keeps the version the update step expects.
TEST(HelpMenu, AboutShowsTheProgramVersionAndTheRecordItsOwn)
{
    TestTree tree;
    const QString oldName = QCoreApplication::applicationName();
    const QString oldVersion = QCoreApplication::applicationVersion();
    SetRepairIdentity();
    EXPECT_EQ(QCoreApplication::applicationName(), "Zuderaz Repair for Photo");
    {
        ZuderazTalwickApp app;
        BrowseRepair window(app);
        HelpWatch watch(window, app);
        window.m_AboutAction->trigger();
        EXPECT_EQ(watch.shown, QStringList{"AboutDlg"});
        EXPECT_EQ(watch.messages.value(0), "Zuderaz Repair for Photo\nVersion 7.0.0.0");
    }
    QCoreApplication::setApplicationName(oldName);
    QCoreApplication::setApplicationVersion(oldVersion);

    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", tree.Path("config").toUtf8());
    WriteRepairVersionRecord();
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QSettings record(tree.Path("config") + "/apple/KTPR.db.plist", PlistFormat());
    EXPECT_EQ(record.value("VInfoType").toString(), "Major");
    EXPECT_EQ(record.value("VNo").toString(), "8.2.0.0");
    EXPECT_FALSE(record.contains("VUpdate"));
}

// A language change sets the window's fixed texts again.
TEST(LanguageMenu, WindowTextsFollowTheLanguage)
{
    ZuderazTalwickApp app;
    BrowseRepair window(app);
    window.m_runModal = [&](QDialog* dialog) {
        app.m_CloseButtonName = "YesBtn";
        dialog->close();
    };
    MarkingTranslator marks;
    QCoreApplication::installTranslator(&marks);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), "~Zuderaz Repair for Photo");
    EXPECT_EQ(window.AddFilesBtn->text(), "~Add");
    EXPECT_EQ(window.SaveRepairBtn_2->text(), "~Save Repaired Files");
    EXPECT_EQ(window.SelectAll_labl->text(), "~Select All");
    EXPECT_EQ(window.m_VideoRepairAction->text(), "~Repair Video");
    EXPECT_EQ(window.m_languageActions.value(1)->text(), "~German");
    QCoreApplication::removeTranslator(&marks);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.AddFilesBtn->text(), "Add");
}

namespace {

// The entries a person sees in a menu; "-" for a separator.
QStringList Entries(QMenu* menu)
{
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (action->isVisible())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return entries;
}

// Opens the menu titled `title` of `bar` and clicks its entry `entry`.
void ChooseFromMenu(QMenuBar* bar, const QString& title, const QString& entry)
{
    QAction* opener = nullptr;
    for (QAction* action : bar->actions()) {
        if (action->text() == title)
            opener = action;
    }
    ASSERT_NE(opener, nullptr) << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(opener).center());
    QMenu* menu = opener->menu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == entry)
            chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << entry.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
}

} // namespace

// Where the desktop shows no menu bar, the product and Help menus stand in
// each screen's title strip, also in the shipped build whose interface is
// fixed to Chinese and whose Help buttons are hidden; Ctrl+U starts the
// update wizard; the Help buttons open the help page.
TEST(HelpMenu, MenusStandInTheTitleStripAndTheHelpButtonsOpenThePage)
{
    TestTree tree;
    const QString links = tree.Write(
        "VAVUDOvuz.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>ViewSupportLink_EN</key><string>https://support.example/en</string>\n"
        "<key>SubmitEnquiryLink_EN</key><string>https://enquiry.example/en</string>\n"
        "<key>ViewSupportLink_CN</key><string>https://support.example/cn</string>\n"
        "<key>SubmitEnquiryLink_CN</key><string>https://enquiry.example/cn</string>\n"
        "</dict>\n</plist>\n");
    tree.Write("Resources/HelpPhoto_EN/home.html", "<html></html>");
    for (const bool fixedChinese : {true, false}) {
        SCOPED_TRACE(fixedChinese);
        ZuderazTalwickApp app;
        app.bRavelindLanguage = fixedChinese;
        app.m_LinkPlistPath = links;
        app.m_ResourcePath = tree.Path("Resources");
        SetPhotoLanguageFlags(app, fixedChinese ? 6 : 0);
        BrowseRepair window(app);
        HelpWatch watch(window, app);
        QStringList& shown = watch.shown;
        QStringList& messages = watch.messages;
        QList<QUrl>& opened = watch.opened;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* bar = window.frame->findChild<QMenuBar*>(QStringLiteral("MenuBarStandIn"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_NE(window.frame2->findChild<QMenuBar*>(QStringLiteral("MenuBarStandIn")), nullptr);
        EXPECT_EQ(bar->actions().size(), 2);
        EXPECT_EQ(Entries(window.m_ProductMenu), QStringList{"&About Zuderaz Repair for Photo"});
        QStringList help{"&Help Topics", "-", "&Email to Zuderaz Support", "&View Support Section", "Submit Enquiry",
                         "&View Knowledgebase Articles"};
        if (fixedChinese)
            help.removeFirst();
        EXPECT_EQ(Entries(window.m_HelpMenu), help);

        const QString language = fixedChinese ? "cn" : "en";
        ChooseFromMenu(bar, "&Help", "&View Support Section");
        EXPECT_EQ(opened.value(0).toString(), "https://support.example/" + language);
        ChooseFromMenu(bar, "&Help", "Submit Enquiry");
        EXPECT_EQ(opened.value(1).toString(), "https://enquiry.example/" + language);
        ChooseFromMenu(bar, "Rureduzid", "&About Zuderaz Repair for Photo");
        EXPECT_EQ(shown.value(0), "AboutDlg");

        // Ctrl+U on the active window, as a person presses it.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
        QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
        EXPECT_EQ(messages.value(1), "Checking for updates is not available in this build.");

        // The Help button opens the page of the screen at once, with no menu.
        EXPECT_EQ(window.HelpBtn->isVisible(), !fixedChinese);
        EXPECT_EQ(window.HelpBtn->menu(), nullptr);
        opened.clear();
        if (!fixedChinese) {
            QTest::mouseClick(window.HelpBtn, Qt::LeftButton);
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0].toLocalFile(), tree.Path("Resources") + "/HelpPhoto_EN/home.html");
        }
        window.hide();
    }
}

// The repair screen's Help button opens that screen's help page.
TEST(HelpMenu, RepairScreenHelpButtonOpensItsPage)
{
    WindowFixture f;
    f.app.m_ResourcePath = f.tree.Path("Resources");
    f.answers.insert("CompletionMsg", "OkBtn_2");
    QList<QUrl> opened;
    f.window->m_openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    f.tree.Write("Resources/HelpPhoto_EN/repair.html", "<html></html>");
    f.AddByDialog({f.tree.Write("photos/intact.jpg", ReadFile(JpegFixture("q90.jpg")))});
    QTest::mouseClick(f.window->StartRepairFilesBtn, Qt::LeftButton);
    ASSERT_TRUE(f.WaitForCompletion());
    ASSERT_TRUE(f.window->HelpBtn_1->isVisible());
    QTest::mouseClick(f.window->HelpBtn_1, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), f.tree.Path("Resources") + "/HelpPhoto_EN/repair.html");
    // Its Update button starts the update wizard too.
    ASSERT_TRUE(f.window->UpdateBtn_2->isVisible());
    QTest::mouseClick(f.window->UpdateBtn_2, Qt::LeftButton);
    EXPECT_TRUE(f.messages.contains("Checking for updates is not available in this build."))
        << f.messages.join(QLatin1Char('\n')).toStdString();
}

// Help with no help pages installed, or with nothing to show them: the
// menu's Help Topics and both screens' Help buttons say so in a notice
// rather than doing nothing visible. The About box is titled as About.
TEST(HelpMenu, HelpWithoutItsPagesSaysSo)
{
    WindowFixture f;
    f.app.m_ResourcePath = f.tree.Path("Resources");
    f.answers.insert("CompletionMsg", "OkBtn_2");
    bool canOpen = true;
    QList<QUrl> opened;
    f.window->m_openUrl = [&](const QUrl& url) {
        opened << url;
        return canOpen;
    };
    const QString missing = "The help pages are not installed.";
    f.window->m_HelpTopicsAction->trigger();
    QTest::mouseClick(f.window->HelpBtn, Qt::LeftButton);
    EXPECT_EQ(f.messages, QStringList({missing, missing}));
    EXPECT_TRUE(opened.isEmpty());

    f.tree.Write("Resources/HelpPhoto_EN/home.html", "<html></html>");
    canOpen = false;
    QTest::mouseClick(f.window->HelpBtn, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(f.messages.value(2), "The help page could not be opened: no program to show it was found.");

    f.AddByDialog({f.tree.Write("photos/intact.jpg", ReadFile(JpegFixture("q90.jpg")))});
    QTest::mouseClick(f.window->StartRepairFilesBtn, Qt::LeftButton);
    ASSERT_TRUE(f.WaitForCompletion());
    QTest::mouseClick(f.window->HelpBtn_1, Qt::LeftButton);
    EXPECT_EQ(f.messages.value(3), missing);

    f.window->m_AboutAction->trigger();
    EXPECT_EQ(f.titles.value("AboutDlg"), "About Zuderaz Repair for Photo");
    EXPECT_EQ(f.window->m_ProductMenu->title(), "Rureduzid");
    for (const QString& name : f.titles.keys())
        EXPECT_NE(f.titles.value(name), "Exit") << name.toStdString();
}
