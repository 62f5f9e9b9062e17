// Rureduzid's start as a build of its own starts it (no suite-tool flag set):
// the licence agreement stands before the main window. The program's start
// runs whole, from the start marker to its event loop, for a bundle laid out
// in a folder of the test's own, and the dialog is answered as a person
// answers it: each button, Escape and the window manager's close.
#include "StartMarker.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/BrowseRepair.h"
#include "photorepair/startup/QLicenseAgreement.h"
#include "photorepair/startup/RepairStartUp.h"
#include "platform/plist/PlistFormat.h"
#include "platform/plist/SettingsStore.h"
#include "tests/support/TestTree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const char kBundleResources[] = "Rureduzid.app/Contents/Resources";
const char kProgramFolder[] = "Rureduzid.app/Contents/Resources/Rureduzid.app/Contents/MacOS";
const QByteArray kAgreement = "END-USER LICENSE AGREEMENT\n\nThe terms, in English.\n";

enum class Answer { Agree, Disagree, Escape, WindowManager };

// What one start showed.
struct StartSeen
{
    int status = -1;
    bool dialog = false;
    QString text;            // the agreement the dialog showed
    QString agreeCaption;
    QString caption;         // the caption strip
    QRect agreePlace;
    QRect textPlace;
    bool window = false;     // the main window was shown
};

class LicenceStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings::setPath(PlistFormat(), QSettings::UserScope, m_tree.MakeDir(QStringLiteral("config")));
        m_exeDir = m_tree.MakeDir(QLatin1String(kProgramFolder));
        m_tree.Write(Resource("Eula_EN.txt"), kAgreement);
        m_options.forceChinese = false;
        m_options.photoForLauncherForVovirUdarorud = false;
    }
    void TearDown() override { m_watch.stop(); }

    static QString Resource(const char* name)
    {
        return QLatin1String(kBundleResources) + QLatin1Char('/') + QLatin1String(name);
    }
    static QVariant Stored()
    {
        return OpenSettingsStore(QStringLiteral("zuderaz"), QStringLiteral("KTPRPrefences"))
            ->value(QStringLiteral("LicenseAgreement"));
    }

    // Runs the program's start; the dialog, when it shows, is answered with
    // `answer`, and the main window, when it shows, ends the event loop.
    StartSeen Start(Answer answer)
    {
        StartSeen seen;
        m_watch.disconnect();
        QObject::connect(&m_watch, &QTimer::timeout, [&seen, answer] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (!widget->isVisible())
                    continue;
                if (qobject_cast<BrowseRepair*>(widget)) {
                    seen.window = true;
                    QCoreApplication::exit(0);
                    return;
                }
                auto* dialog = qobject_cast<QLicenseAgreement*>(widget);
                if (!dialog || seen.dialog)
                    continue;
                seen.dialog = true;
                seen.text = dialog->AgreementTextEdit->toPlainText();
                seen.agreeCaption = dialog->AgreeButton->text();
                seen.caption = dialog->label_2->text();
                seen.agreePlace = dialog->AgreeButton->geometry();
                seen.textPlace = dialog->AgreementTextEdit->geometry();
                if (const QString shots = qEnvironmentVariable("RUREDUZID_SHOTS"); !shots.isEmpty())
                    dialog->grab().save(shots + QStringLiteral("/licence-agreement.png"));
                switch (answer) {
                case Answer::Agree:
                    QTest::mouseClick(dialog->AgreeButton, Qt::LeftButton);
                    break;
                case Answer::Disagree:
                    QTest::mouseClick(dialog->DisagreeButton, Qt::LeftButton);
                    break;
                case Answer::Escape:
                    QTest::keyClick(dialog, Qt::Key_Escape);
                    break;
                case Answer::WindowManager:
                    // The window system closes the dialog's window, as Alt+F4 does.
                    dialog->windowHandle()->close();
                    break;
                }
                return;
            }
        });
        m_watch.start(5);
        seen.status = StartRureduzid(m_exeDir, QStringLiteral(SUITE_START_MARKER), m_options);
        m_watch.stop();
        m_watch.disconnect();
        QCoreApplication::processEvents();
        return seen;
    }

    TestTree m_tree;
    QString m_exeDir;
    RepairStartOptions m_options;
    QTimer m_watch;
};

} // namespace

TEST_F(LicenceStart, AgreeingIsStoredAndTheWindowFollowsAtOnceNextTime)
{
    const StartSeen first = Start(Answer::Agree);
    EXPECT_TRUE(first.dialog);
    EXPECT_EQ(first.text, QString::fromUtf8(kAgreement));
    EXPECT_EQ(first.agreeCaption, QStringLiteral("I Agree"));
    EXPECT_TRUE(first.window);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(Stored().toString(), QStringLiteral("Agree"));

    const StartSeen second = Start(Answer::Disagree);
    EXPECT_FALSE(second.dialog);
    EXPECT_TRUE(second.window);
}

// A person who did not agree never meets the main window, and nothing is
// kept: the next start asks again.
TEST_F(LicenceStart, EveryOtherWayOutEndsTheProgramWithoutTheWindow)
{
    const struct
    {
        const char* name;
        Answer answer;
    } cases[] = {{"Disagree", Answer::Disagree}, {"Escape", Answer::Escape},
                 {"window manager", Answer::WindowManager}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int time = 1; time <= 2; ++time) {
            const StartSeen seen = Start(c.answer);
            EXPECT_TRUE(seen.dialog) << "start " << time;
            EXPECT_FALSE(seen.window) << "start " << time;
            EXPECT_EQ(seen.status, 0);
            EXPECT_FALSE(Stored().isValid());
        }
    }
}

// The program as a tool of a suite, the shipped build among them, takes no
// agreement of its own.
TEST_F(LicenceStart, SuiteToolBuildsNeverAsk)
{
    const struct
    {
        const char* name;
        bool RepairStartOptions::*flag;
    } builds[] = {{"photo-recovery suite (shipped)", &RepairStartOptions::photoForLauncherForVovirUdarorud},
                  {"first suite tool", &RepairStartOptions::photoForLauncher},
                  {"third suite tool", &RepairStartOptions::photoRepairForLauncher}};
    for (const auto& build : builds) {
        SCOPED_TRACE(build.name);
        RepairStartOptions options = m_options;
        options.*build.flag = true;
        std::swap(options, m_options);
        const StartSeen seen = Start(Answer::Disagree);
        std::swap(options, m_options);
        EXPECT_FALSE(seen.dialog);
        EXPECT_TRUE(seen.window);
        EXPECT_FALSE(Stored().isValid());
    }
}

// The interface forced into Chinese: the dialog is in Chinese from the
// shipped catalogue, with the shipped agreement and the Chinese places.
TEST_F(LicenceStart, ForcedChineseDialogIsTranslated)
{
    const QString shipped =
        QStringLiteral(SUITE_BUNDLE_DIR "/Vuvazove.app/Contents/Resources/Rureduzid.app/Contents/Resources");
    m_tree.MakeDir(Resource("PhotoTranslation/CN"));
    ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("/PhotoTranslation/CN/LANG_CN.qm"),
                            m_tree.Path(Resource("PhotoTranslation/CN/LANG_CN.qm"))));
    ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("/Eula_CN.txt"), m_tree.Path(Resource("Eula_CN.txt"))));
    m_options.forceChinese = true;
    const StartSeen seen = Start(Answer::Disagree);
    ASSERT_TRUE(seen.dialog);
    EXPECT_EQ(seen.agreeCaption, QStringLiteral("我同意"));
    EXPECT_EQ(seen.caption, QStringLiteral("许可协议"));
    EXPECT_EQ(seen.text, QString::fromUtf8(ReadFile(shipped + QStringLiteral("/Eula_CN.txt"))));
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("END-USER LICENSE AGREEMENT")));
    EXPECT_EQ(seen.agreePlace, QRect(490, 377, 120, 32));
    EXPECT_EQ(seen.textPlace, QRect(143, 50, 471, 300));
    // The catalogue went with the dialog: nothing of it stays installed.
    EXPECT_EQ(QCoreApplication::translate("QLicenseAgreement", "I Agree"), QStringLiteral("I Agree"));
}

// Each language reads its own agreement file and places the buttons for its
// captions; a language change reads the agreement of the new language.
TEST(LicenceDialog, AgreementAndPlacesOfEachLanguage)
{
    TestTree tree;
    ZuderazTalwickApp app;
    app.m_ResourcePath = tree.MakeDir(QStringLiteral("Resources"));
    const struct
    {
        int languageType;
        const char* code;
        QRect agree;
        QRect disagree;
        QRect text;
    } languages[] = {
        {0, "EN", {506, 377, 100, 32}, {390, 377, 100, 32}, {135, 50, 471, 300}},
        {1, "DE", {500, 377, 110, 32}, {350, 377, 140, 32}, {135, 50, 471, 300}},
        {2, "FR", {500, 377, 110, 32}, {350, 377, 140, 32}, {135, 50, 471, 300}},
        {3, "IT", {500, 377, 110, 32}, {350, 377, 140, 32}, {135, 50, 471, 300}},
        {4, "ES", {490, 377, 120, 32}, {340, 377, 140, 32}, {135, 50, 471, 300}},
        {5, "JA", {500, 377, 110, 32}, {350, 377, 140, 32}, {143, 50, 471, 300}},
        {6, "CN", {490, 377, 120, 32}, {340, 377, 140, 32}, {143, 50, 471, 300}},
    };
    for (const auto& l : languages)
        tree.Write(QStringLiteral("Resources/Eula_%1.txt").arg(QLatin1String(l.code)),
                   QByteArray("<b>Agreement</b> ") + l.code + "\n");
    for (const auto& l : languages) {
        SCOPED_TRACE(l.code);
        SetPhotoLanguageFlags(app, l.languageType);
        QLicenseAgreement dialog(nullptr, app);
        // Plain text, never markup.
        EXPECT_EQ(dialog.AgreementTextEdit->toPlainText(), QStringLiteral("<b>Agreement</b> %1\n").arg(l.code));
        EXPECT_EQ(dialog.size(), QSize(621, 421));
        EXPECT_EQ(dialog.AgreeButton->geometry(), l.agree);
        EXPECT_EQ(dialog.DisagreeButton->geometry(), l.disagree);
        EXPECT_EQ(dialog.AgreementTextEdit->geometry(), l.text);
        EXPECT_FALSE(dialog.AgreeButton->isChecked());
        EXPECT_FALSE(dialog.DisagreeButton->isChecked());

        SetPhotoLanguageFlags(app, 1);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&dialog, &change);
        EXPECT_EQ(dialog.AgreementTextEdit->toPlainText(), QStringLiteral("<b>Agreement</b> DE\n"));
        EXPECT_EQ(dialog.AgreeButton->geometry(), QRect(500, 377, 110, 32));
    }
    // Grey around a lighter text box, where the program's other dialogs are white.
    {
        QLicenseAgreement dialog(nullptr, app);
        const QImage look = dialog.grab().toImage();
        EXPECT_EQ(QColor(look.pixel(10, 200)), QColor(230, 230, 230));
        EXPECT_EQ(QColor(look.pixel(dialog.AgreementTextEdit->geometry().bottomRight() - QPoint(30, 10))),
                  QColor(238, 238, 238));
    }
    // A missing file leaves the box empty; the buttons still end the dialog.
    QFile::remove(tree.Path(QStringLiteral("Resources/Eula_ES.txt")));
    SetPhotoLanguageFlags(app, 4);
    QLicenseAgreement dialog(nullptr, app);
    EXPECT_TRUE(dialog.AgreementTextEdit->toPlainText().isEmpty());
    QTimer::singleShot(0, dialog.DisagreeButton, [&dialog] { dialog.DisagreeButton->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.DisagreeButton->isChecked());
    EXPECT_FALSE(dialog.AgreeButton->isChecked());
}
