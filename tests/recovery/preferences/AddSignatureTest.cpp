/*
 * Drives the Preferences window by synthetic clicks and key presses to add file signatures, then
 * checks what reached the signature file, the records in memory and, last, a carve of a disk
 * image. A signature is either typed into the manual form or learned from ten sample files, and
 * both ways end in a click on AddNewHeaderButton. The reply to a message is set up before the
 * click that raises it. A successful add closes the window, while a refused one leaves it open for
 * the next attempt. The tests share process-wide state in pApp and the static file chooser, so
 * they put back what they change there.
 */
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/preferences/AddHeaderAdvancedWdgt.h"
#include "recovery/preferences/AdvancePreference.h"
#include "recovery/preferences/ManuallyAddHeaderWdgt.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "tests/recovery/carving/ImageCarve.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <map>

#include <gtest/gtest.h>

namespace {

// Leaves the window on the manual form and returns that form, which belongs to the page. The
// window must already be open.
ManuallyAddHeaderWdgt* OpenManualPage(QPreferencesMainWindow* window)
{
    QTest::mouseClick(window->m_pAdvanceButton, Qt::LeftButton);
    AdvancePreference* page = window->m_pAdvancePreference;
    // A radio button takes clicks on its indicator and label only. The default click lands in the
    // middle of the widget, which can be past the label when the layout stretches it, so the click
    // aims 6 pixels from the left edge.
    QTest::mouseClick(page->KnowRadioButton, Qt::LeftButton, {}, QPoint(6, page->KnowRadioButton->height() / 2));
    EXPECT_TRUE(page->m_pManuallyAddHeaderWdgt->isVisible());
    return page->m_pManuallyAddHeaderWdgt;
}

// Fills the form through key events, as a person would, so whatever the fields do with typed input
// takes part in the test. An empty string types nothing and leaves its field empty. The size is a
// plain number in the unit that megabytes selects, and group is an index into the combo box, not
// the stored group value.
void Type(ManuallyAddHeaderWdgt* form, const char* name, const char* extension, const char* size, bool megabytes,
          const char* header, const char* offset, int group)
{
    // Key clicks insert into the text already there, so a form used for several cases must be
    // emptied first.
    for (QLineEdit* edit : {form->SoftwareNameLineEdit, form->FileExtensionLineEdit, form->MaxFileSizeLineEdit,
                            form->HeaderLineEdit, form->AtOffsetLineEdit})
        edit->clear();
    QTest::keyClicks(form->SoftwareNameLineEdit, QString::fromUtf8(name));
    QTest::keyClicks(form->FileExtensionLineEdit, QString::fromUtf8(extension));
    QTest::keyClicks(form->MaxFileSizeLineEdit, QString::fromUtf8(size));
    form->SizeComboBox->setCurrentIndex(megabytes ? 1 : 0);
    QTest::keyClicks(form->HeaderLineEdit, QString::fromUtf8(header));
    QTest::keyClicks(form->AtOffsetLineEdit, QString::fromUtf8(offset));
    form->GroupComboBox->setCurrentIndex(group);
}

}  // namespace

TEST(AddSignature, TypedByHandAppendsTheGoldenRecordAndKeepsTheSelection)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {240, 2, 1, 1, "PDF Document", "pdf"}});
    const QByteArray shipped = fixture.FileBytes();
    OpenedFromTheMenu opened(fixture.Tree());
    // The user left photos out of the search before adding a type.
    const_cast<tagAppendHdrFile*>(SignatureFixture::Records()[0])->bSelected = 0;

    ManuallyAddHeaderWdgt* form = OpenManualPage(opened.window);
    Type(form, "zzz File", "zzz", "5", true, "FF D8 FF", "0", 7);
    QString message;
    // The reply has to be waiting before the click: a modal message runs its own event loop, and
    // the click would not return until someone closed it.
    AcceptNextMessage(&message);
    QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
    EXPECT_TRUE(message.contains(QStringLiteral("New Header Added Successfully."))) << message.toStdString();
    EXPECT_FALSE(opened.window->isVisible());
    // The old bytes must come back unchanged in front of the new record, which also shows that the
    // deselection made in memory was not written to the file. The 5 typed as megabytes is expected
    // as 5 x 1024 = 5120, and group index 7 as 8.
    EXPECT_EQ(fixture.FileBytes(),
              shipped + GoldenUserRecord("zzz File", "zzz", 0, QByteArray("\xFF\xD8\xFF", 3), 241, 5120, 8));
    const auto records = SignatureFixture::Records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0]->bSelected, 0);
    QStringList working;
    // JPEG was deselected before the add, so it must be missing from the working list, while the
    // new type joins that list at once.
    for (const tagAppendHdrFile* r : SignatureFixture::Working())
        working << SignatureFixture::NameOf(r);
    EXPECT_EQ(working, QStringList({"PDF Document", "zzz File"}));
}

// The refusals, the cancelled question and the failed write all use one window and one form, so
// each step depends on the step before it having left the window open.
TEST(AddSignature, RefusedEntriesWriteNothing)
{
    SignatureFixture fixture(32);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}});
    const QByteArray before = fixture.FileBytes();
    OpenedFromTheMenu opened(fixture.Tree());
    ManuallyAddHeaderWdgt* form = OpenManualPage(opened.window);
    struct Case
    {
        const char* size;
        bool megabytes;
        const char* header;
        const char* message;
    };
    // Each row breaks a single rule: 2049 MB is one above the upper limit, 0 KB one below the
    // lower, "01ff" lacks the blank between its bytes, and the last row leaves the size empty.
    const Case cases[] = {
        {"2049", true, "01 02", "Please enter file size between 1 KB and 2048 MB"},
        {"0", false, "01 02", "Please enter file size between 1 KB and 2048 MB"},
        {"5", false, "01ff", "Invalid format of header."},
        {"", false, "01", "Please fill all the entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Type(form, "Type", "typ", c.size, c.megabytes, c.header, "0", 0);
        QString message;
        AcceptNextMessage(&message);
        QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        // The status tells the outcomes apart: 4 after a refused entry, 2 after the cancelled
        // question further down.
        EXPECT_EQ(pApp.m_nAddHeaderStatus, 4u);
        EXPECT_TRUE(opened.window->isVisible());
    }
    // A known extension asks first; Cancel writes nothing.
    Type(form, "Other JPEG", "JPG", "2097152", false, "FF D8", "0", 0);
    // The size typed above, 2097152 KB, is 2048 x 1024 and so exactly the upper limit. It passes
    // the size check, and the question about the extension is reached. "JPG" counts as the loaded
    // "jpg", so the comparison ignores case.
    AnswerNextModal([](QDialog* shown) { shown->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click(); });
    QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
    EXPECT_EQ(pApp.m_nAddHeaderStatus, 2u);
    EXPECT_EQ(fixture.FileBytes(), before);

    // A signature file the user cannot write: an error, and the file as it was.
    QFile::setPermissions(fixture.Path(), QFile::ReadOwner);
    // These entries are all valid, with 1 KB being the smallest size allowed, so the write is the
    // only step left to fail.
    Type(form, "New", "new", "1", false, "0A 0B", "3", 0);
    QString error;
    AcceptNextMessage(&error);
    QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be written"))) << error.toStdString();
    EXPECT_EQ(fixture.FileBytes(), before);
    // The list in memory must not run ahead of the file: a record that could not be written is not
    // kept there either.
    EXPECT_EQ(SignatureFixture::Records().size(), 1);
}

// The header stored is what the person typed: blanks after the last group
// add no byte, and a header of blanks alone is refused as an empty entry.
// The stored record's length and bytes as od reads them from the file.
TEST(AddSignature, BlanksEndingTheHeaderAreNoBytes)
{
    SignatureFixture fixture(16);
    fixture.Load({{240, 2, 1, 1, "PDF Document", "pdf"}});
    // A single digit makes a whole byte and a run of blanks separates like one blank, so "0  1 "
    // is stored as the two bytes 00 01. The extensions differ because a known one would raise the
    // question about replacing it instead of the success message.
    const struct
    {
        const char* extension;
        const char* header;
        const char* stored;   // od's bytes of the length and the signature
    } cases[] = {
        {"aa1", "01    ", "01 01"},
        {"aa2", "0a 0b  ", "02 0a 0b"},
        {"aa3", "01 02 ", "02 01 02"},
        {"aa4", "0  1 ", "02 00 01"},
        {"aa5", "ff d8 ff", "03 ff d8 ff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // A successful add closes the window: each header in a window opened anew.
        OpenedFromTheMenu opened(fixture.Tree());
        ManuallyAddHeaderWdgt* form = OpenManualPage(opened.window);
        Type(form, "Typed", c.extension, "5", false, c.header, "0", 0);
        // Makes sure the field kept the blanks at the end. Had it dropped them while typing, the
        // case would pass without testing how they are parsed.
        ASSERT_EQ(form->HeaderLineEdit->text(), QString::fromLatin1(c.header));
        QString message;
        AcceptNextMessage(&message);
        QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
        ASSERT_TRUE(message.contains(QStringLiteral("New Header Added Successfully."))) << message.toStdString();
        // The record just appended is the file's last; its length byte at 304.
        const qint64 record = QFileInfo(fixture.Path()).size() - 336;
        // The length byte is read first because it decides how much to read next. For "0a 0b  " it
        // is 02, so the second call reads three bytes and gives "02 0a 0b".
        const QByteArray length = RunTool(QStringLiteral("od"), {QStringLiteral("-An"), QStringLiteral("-tx1"),
                                                                 QStringLiteral("-j%1").arg(record + 304),
                                                                 QStringLiteral("-N1"), fixture.Path()});
        const int count = length.trimmed().toInt(nullptr, 16);
        const QByteArray stored = RunTool(QStringLiteral("od"), {QStringLiteral("-An"), QStringLiteral("-tx1"),
                                                                 QStringLiteral("-j%1").arg(record + 304),
                                                                 QStringLiteral("-N%1").arg(count + 1), fixture.Path()});
        EXPECT_EQ(stored.simplified(), QByteArray(c.stored));
    }
    OpenedFromTheMenu opened(fixture.Tree());
    ManuallyAddHeaderWdgt* form = OpenManualPage(opened.window);
    // Taken after the loop, so the bytes compared below include the five records added there.
    const QByteArray before = fixture.FileBytes();
    Type(form, "Blank", "aa6", "5", false, "    ", "0", 0);
    QString message;
    AcceptNextMessage(&message);
    QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
    EXPECT_TRUE(message.contains(QStringLiteral("Please fill all the entries"))) << message.toStdString();
    EXPECT_EQ(fixture.FileBytes(), before);
}

// One window goes through too few samples, unsuitable samples and bad sizes before the add
// succeeds, so a refusal must keep the samples already listed.
TEST(AddSignature, TenPngSamplesTeachTheirSignature)
{
    SignatureFixture fixture(16);
    fixture.Load({{240, 2, 1, 1, "PDF Document", "pdf"}});
    QStringList samples;
    for (int i = 0; i < 10; ++i) {
        samples << fixture.Tree().Path(QStringLiteral("sample%1.png").arg(i));
        // A different seed for each image keeps the files distinct, and noise compresses so poorly
        // that even 24x24 pixels stay above the 256-byte minimum.
        RunTool(QStringLiteral("convert"),
                {QStringLiteral("-seed"), QString::number(i + 1), QStringLiteral("-size"), QStringLiteral("24x24"),
                 QStringLiteral("xc:gray"), QStringLiteral("+noise"), QStringLiteral("Random"), samples.last()});
    }
    // One byte below the minimum and with the right extension, so size is the only ground for
    // refusal. The gif next to it is long enough and fails by its extension alone.
    const QString small = fixture.Tree().Write(QStringLiteral("small.png"), QByteArray(255, 'x'));
    const QString other = fixture.Tree().Write(QStringLiteral("other.gif"), QByteArray(300, 'y'));
    OpenedFromTheMenu opened(fixture.Tree());
    QTest::mouseClick(opened.window->m_pAdvanceButton, Qt::LeftButton);
    AddHeaderAdvancedWdgt* learner = opened.window->m_pAdvancePreference->m_pAddHeaderAdvancedWdgt;
    ASSERT_TRUE(learner->isVisible());
    EXPECT_EQ(learner->lineEdit->text(), QStringLiteral("5"));

    // Nine samples are not enough.
    const auto chooser = AddHeaderAdvancedWdgt::s_chooseFiles;
    // The chooser stands in for the file dialog. It is static and outlives the window, so the one
    // saved above is put back at the end of the test.
    AddHeaderAdvancedWdgt::s_chooseFiles = [&](QWidget*) { return samples.mid(0, 9); };
    QTest::mouseClick(learner->AddButton, Qt::LeftButton);
    EXPECT_EQ(learner->listWidget->count(), 9);
    QString message;
    AcceptNextMessage(&message);
    QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
    EXPECT_TRUE(message.startsWith(QStringLiteral("1 more sample files required."))) << message.toStdString();

    // The tenth, a repeat, a short file and another extension: only the tenth counts.
    AddHeaderAdvancedWdgt::s_chooseFiles = [&](QWidget*) { return QStringList{samples[9], samples[0], small, other}; };
    QStringList refusals;
    AcceptMessages(3, &refusals);
    QTest::mouseClick(learner->AddButton, Qt::LeftButton);
    EXPECT_EQ(learner->listWidget->count(), 10);
    // The newly accepted sample is placed at the top of the list, above the nine from before.
    EXPECT_EQ(learner->listWidget->item(0)->text(), QStringLiteral("sample9.png"));
    // The messages come in the order extension, repeat, size, although the files were chosen in
    // the order repeat, short file, other extension.
    EXPECT_EQ(refusals, QStringList({"Some files can't be processed because of file extension mismatch.",
                                     "Some files can't be processed because they already exist in the list.",
                                     "Some files can't be processed because their size is less than 256 bytes."}));

    // An average size of nothing, or above 2048 MB: the window says why and stays open.
    struct Size
    {
        const char* text;
        const char* why;
    };
    for (const Size& size : {Size{"0", "New header can't be processed due to zero average size of file."},
                             Size{"2049", "For adding a new header, put average file size between 1 KB and 2048 MB."}}) {
        learner->lineEdit->setText(QString::fromLatin1(size.text));
        AcceptNextMessage(&message);
        QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
        EXPECT_TRUE(message.contains(QStringLiteral("Failed to add new header."))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(size.why))) << message.toStdString();
        EXPECT_TRUE(opened.window->isVisible());
        EXPECT_EQ(SignatureFixture::Records().size(), 1);
    }
    // The loop left 2049 in the field. The value is in megabytes, so 5 becomes the 5120 KB checked
    // below.
    learner->lineEdit->setText(QStringLiteral("5"));

    AcceptNextMessage(&message);
    QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
    EXPECT_TRUE(message.contains(QStringLiteral("New Header Added Successfully."))) << message.toStdString();
    const auto records = SignatureFixture::Records();
    ASSERT_EQ(records.size(), 2);
    const tagAppendHdrFile* learned = records[1];
    EXPECT_EQ(SignatureFixture::NameOf(learned), QStringLiteral("png File"));
    // Images of equal size also share the PNG header chunk that follows these bytes, so the
    // samples agree for longer than this. The expected result shows that a learned signature stops
    // at eight bytes.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(learned->bySignature), learned->bySignatureLen),
              QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(quint32(learned->dwSignatureOffset), 0u);
    EXPECT_EQ(quint32(learned->dwMaxSizeKB), 5120u);
    EXPECT_EQ(learned->byGroup, 1);
    EXPECT_EQ(learned->bBuiltIn, 0);
    AddHeaderAdvancedWdgt::s_chooseFiles = chooser;
}

// Every signature the Preferences accept finds its own samples: learned from
// ten samples (three to eight bytes at the offset they share) or typed by
// hand (one byte and more, at any offset), added, then a carve of a disk
// image holding the samples finds each of them where it starts, as a file of
// the added type. The samples' other bytes lie below 0x40 and no two
// signatures share a byte at one offset, so no sample is taken for another.
TEST(AddSignature, EveryAddedSignatureFindsItsSamplesInACarve)
{
    struct Case
    {
        const char* extension;
        bool learned;
        int offset;
        QByteArray signature;
    };
    const QList<Case> cases = {
        {"la", true, 0, "\x81\x82\x83"},
        {"lb", true, 4, "\x84\x85\x86"},
        {"lc", true, 8, "\x87\x88\x89"},
        {"ld", true, 5, "\x8A\x8B\x8C"},
        {"le", true, 4, "\x8D\x8E\x8F\x90\x91\x92"},
        {"lf", true, 8, "\x93\x94\x95\x96"},
        {"ta", false, 0, "\xA1"},
        {"tb", false, 0, "\xA2\xA3"},
        {"tc", false, 4, "\xA4"},
        {"td", false, 4, "\xA5\xA6"},
        {"te", false, 8, "\xA7"},
        {"tf", false, 8, "\xA8\xA9\xAA"},
        {"tg", false, 100, "\xAB"},
        {"th", false, 100, "\xAC\xAD"},
    };
    SignatureFixture fixture(16);
    fixture.Load({{240, 2, 1, 1, "PDF Document", "pdf"}});
    OpenedFromTheMenu opened(fixture.Tree());
    // The fixed seed gives the same samples on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    // Each sample is one sector, followed by an empty one.
    QByteArray image;
    std::map<long long, QString> starts;
    const auto chooser = AddHeaderAdvancedWdgt::s_chooseFiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        QStringList samples;
        for (int i = 0; i < 10; ++i) {
            QByteArray sample(512, '\0');
            // Ten samples agreeing by chance on one of these random bytes is practically ruled
            // out, which leaves the signature as the only thing to learn.
            for (char& byte : sample)
                byte = char(random.bounded(0x40));
            // Replaces as many bytes as it inserts, so the sample stays one sector long. Even the
            // signatures at offset 100 end well inside it.
            sample.replace(c.offset, c.signature.size(), c.signature);
            // The byte behind the signature tells the samples apart.
            sample[c.offset + c.signature.size()] = char(i + 1);
            samples << fixture.Tree().Write(QStringLiteral("%1/s%2.%1").arg(c.extension).arg(i), sample);
            // Must run before the sample is appended, while the image size still is the sample's
            // start. A sample and its empty sector take 1024 bytes, so starts are two sectors
            // apart: the first "lb" sample follows ten "la" samples and starts at 10240 / 512 =
            // sector 20.
            starts[image.size() / 512] = c.extension;
            image += sample + QByteArray(512, '\0');
        }
        // The add of the previous case closed the window, so from the second case on it has to be
        // opened again.
        if (!opened.window->isVisible())
            opened.page->m_pSettingsAction->trigger();
        ASSERT_TRUE(opened.window->isVisible());
        QTest::mouseClick(opened.window->m_pAdvanceButton, Qt::LeftButton);
        AdvancePreference* page = opened.window->m_pAdvancePreference;
        QString message;
        if (c.learned) {
            QTest::mouseClick(page->DonotKnowRadioButton, Qt::LeftButton, {},
                              QPoint(6, page->DonotKnowRadioButton->height() / 2));
            ASSERT_TRUE(page->m_pAddHeaderAdvancedWdgt->isVisible());
            // The lambda holds a reference to this round's list, so it may only be called before
            // the round ends, as the next click does.
            AddHeaderAdvancedWdgt::s_chooseFiles = [&](QWidget*) { return samples; };
            QTest::mouseClick(page->m_pAddHeaderAdvancedWdgt->AddButton, Qt::LeftButton);
            // Exactly ten also shows that the samples of the previous learned case are gone from
            // the list. Leftovers would mix two signatures.
            ASSERT_EQ(page->m_pAddHeaderAdvancedWdgt->listWidget->count(), 10);
        } else {
            ManuallyAddHeaderWdgt* form = OpenManualPage(opened.window);
            // The signature is typed as hex pairs with blanks between them, so the two bytes of
            // "tb" become "a2 a3". The temporary byte arrays live until the call returns, which
            // keeps their pointers valid inside it.
            Type(form, c.extension, c.extension, "1", false, c.signature.toHex(' ').constData(),
                 QByteArray::number(c.offset).constData(), 7);
        }
        AcceptNextMessage(&message);
        QTest::mouseClick(opened.window->AddNewHeaderButton, Qt::LeftButton);
        EXPECT_TRUE(message.contains(QStringLiteral("New Header Added Successfully."))) << message.toStdString();
        const tagAppendHdrFile* added = SignatureFixture::Records().last();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(added->bySignature), added->bySignatureLen), c.signature);
        EXPECT_EQ(int(added->dwSignatureOffset), c.offset);
    }
    AddHeaderAdvancedWdgt::s_chooseFiles = chooser;

    const QString disk = fixture.Tree().Write(QStringLiteral("disk.img"), image);
    // These flags are global and outlast the test, so the selection starts from zero here and is
    // cleared again at the end.
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bStopProcess = 0;
    RawFileSys detectors;
    SignatureCarver carver;
    carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
    RecordingSink sink;
    CarveImage(carver, detectors, sink, disk);
    std::map<QString, int> found;
    for (const SinkEntry& file : sink.files) {
        const long long start = static_cast<long long>(file.record.qwStartLocation);
        const auto sample = starts.find(start);
        // Stops here for a file that starts at no sample, because the lines below read the entry
        // found.
        ASSERT_NE(sample, starts.end()) << "a file carved at sector " << start;
        // The expected name is the start sector and the added extension, for example "20.lb" for
        // the sample at sector 20.
        EXPECT_EQ(file.name, QStringLiteral("%1.%2").arg(start).arg(sample->second));
        found[sample->second] += file.name.endsWith('.' + sample->second) ? 1 : 0;
    }
    int all = 0;
    for (const Case& c : cases) {
        // Looking up an extension that was never counted creates it with 0, so a signature that
        // found nothing is reported as 0 instead of 10.
        EXPECT_EQ(found[c.extension], 10) << c.extension;
        all += found[c.extension];
    }
    std::printf("[ figure ] %d of %d samples carved as their added type\n", all, int(starts.size()));
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
}
