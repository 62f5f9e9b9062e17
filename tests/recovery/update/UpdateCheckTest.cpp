#include "tests/recovery/update/LocalHttpServer.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/update/QCheckUpdate.h"
#include "recovery/update/QMinorUpdate.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/update/UpdateRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

QByteArray Plist(const QString& updateLink)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>UpdateLink_EN</key>"
           "<string>"
           + updateLink.toUtf8()
           + "</string>\n<key>WhatsNewLink_EN</key><string>https://www.zuderaz.example/new</string>\n</dict>\n"
             "</plist>\n";
}

struct UpdateFixture
{
    UpdateFixture()
    {
        pApp.m_nEdition = 16;
        pApp.m_nBootMode = 16;
        pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist(server.FolderUrl()));
    }
    ~UpdateFixture()
    {
        pApp.m_strAppPlistPath.clear();
    }
    WidgetTestState state;
    TestTree tree;
    LocalHttpServer server;
};

// Runs a manual check with the dialog's button, `meanwhile` while it runs;
// the message it shows, if any.
QCheckUpdate* ManualCheck(UpdatePreference& dialog, QString* message, const std::function<void()>& meanwhile = {})
{
    // Every check ends in one modal window besides the settings dialog: a
    // message, or the offer.
    bool answered = false;
    auto answer = std::make_shared<std::function<void(QDialog*)>>();
    *answer = [message, &answered, &dialog, answer](QDialog* shown) {
        if (shown == &dialog) {
            QTimer::singleShot(20, [answer] { AnswerNextModal(*answer); });
            return;
        }
        if (auto* text = shown->findChild<QTextEdit*>(QStringLiteral("textEdit")))
            *message = text->toPlainText().trimmed();
        if (auto* ok = shown->findChild<QPushButton*>(QStringLiteral("OkButton")))
            ok->click();
        answered = true;
        *answer = nullptr;
    };
    AnswerNextModal(*answer);
    dialog.show();
    QTest::mouseClick(dialog.CheckUpdateButton, Qt::LeftButton);
    QCheckUpdate* check = dialog.m_pCheckUpdate;
    QSignalSpy finished(check, &QCheckUpdate::Finished);
    if (meanwhile)
        meanwhile();
    EXPECT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 5000));
    return check;
}

}  // namespace

TEST(UpdateCheck, VersionsFromTheLocalServer)
{
    struct Case
    {
        const char* body;
        int status;
        QCheckUpdate::Result result;
        const char* kind;
        const char* message;
    };
    const Case cases[] = {
        {"16.3.0.1\n", 200, QCheckUpdate::Result::Offered, "Minor", ""},
        {"17.0.0.0", 200, QCheckUpdate::Result::Offered, "Major", ""},
        {"16.10.0.0  \nnotes", 200, QCheckUpdate::Result::Offered, "Minor", ""},
        {"16.3.0.0", 200, QCheckUpdate::Result::UpToDate, "", "Your Software has all latest updates installed."},
        {"16.2.9.9", 200, QCheckUpdate::Result::UpToDate, "", "Your Software has all latest updates installed."},
        {"", 200, QCheckUpdate::Result::Failed, "", "Could not check for updates."},
        {"garbage", 200, QCheckUpdate::Result::Failed, "", "Could not check for updates."},
        {"17.0.0.0", 500, QCheckUpdate::Result::Failed, "", "Could not check for updates."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        UpdateFixture fixture;
        fixture.server.Serve(QStringLiteral("/update/DazuzevDodezirorer.txt"), c.body, c.status);
        UpdatePreference dialog;
        dialog.show();
        QString message;
        QCheckUpdate* check = ManualCheck(dialog, &message);
        EXPECT_EQ(check->CheckResult(), c.result);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
        if (c.result == QCheckUpdate::Result::Offered) {
            EXPECT_EQ(QByteArray(softwareUpdate.kind), QByteArray(c.kind));
            EXPECT_EQ(QByteArray(softwareUpdate.version), QByteArray(c.body).split('\n').first().trimmed());
            auto* offer = check->findChild<QMinorUpdate*>();
            ASSERT_NE(offer, nullptr);
            EXPECT_TRUE(offer->isVisible());
            EXPECT_TRUE(offer->textEdit->toPlainText().contains(QStringLiteral("Update: Zuderaz Data Recovery ")
                                                                 + QString::fromLatin1(softwareUpdate.version)));
            UrlCatcher catcher({"https"});
            QTest::mouseClick(offer->WhatsNewBtn, Qt::LeftButton);
            ASSERT_EQ(catcher.urls.size(), 1);
            EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("https://www.zuderaz.example/new"));
            QTest::mouseClick(offer->CancelButton, Qt::LeftButton);
            EXPECT_FALSE(offer->isVisible());
        }
    }
}

// A scheduled check that ends while "Check now" is still asking leaves the
// person's check its answer.
TEST(UpdateCheck, AScheduledCheckEndingFirstLeavesTheManualOneItsAnswer)
{
    UpdateFixture fixture;
    fixture.server.Serve(QStringLiteral("/update/DazuzevDodezirorer.txt"), "16.3.0.0", 200);
    UpdatePreference dialog;
    dialog.show();
    QString message;
    QCheckUpdate* scheduled = nullptr;
    QCheckUpdate* check = ManualCheck(dialog, &message, [&] {
        // Without an address the scheduled check ends at once, before the
        // manual one has its answer from the server.
        fixture.tree.Write(QStringLiteral("own.plist"), Plist(QString()));
        scheduled = new QCheckUpdate(&dialog);
    });
    ASSERT_NE(scheduled, nullptr);
    EXPECT_EQ(scheduled->CheckResult(), QCheckUpdate::Result::Failed);
    EXPECT_EQ(check->CheckResult(), QCheckUpdate::Result::UpToDate);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Your Software has all latest updates installed.")))
        << message.toStdString();
}

TEST(UpdateCheck, UnreachableServerAndRefusedAddressesSayTheCheckFailed)
{
    for (const QString& link : {QStringLiteral("http://127.0.0.1:1/update/"), QStringLiteral("http://example.com/u/"),
                                QStringLiteral("https://user:secret@example.com/u/"), QString()}) {
        SCOPED_TRACE(link.toStdString());
        UpdateFixture fixture;
        fixture.tree.Write(QStringLiteral("own.plist"), Plist(link));
        UpdatePreference dialog;
        QString message;
        QCheckUpdate* check = ManualCheck(dialog, &message);
        EXPECT_EQ(check->CheckResult(), QCheckUpdate::Result::Failed);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Could not check for updates."))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("secret")));
        EXPECT_FALSE(message.contains(QStringLiteral("latest updates installed")));
    }
}

TEST(UpdateCheck, InstalledVersionRecordAndVersionRules)
{
    UpdateFixture fixture;
    fixture.server.Serve(QStringLiteral("/update/DazuzevDodezirorer.txt"), "16.4.0.0");
    OpenVersionRecord()->setValue(QStringLiteral("VNo"), QStringLiteral("16.4.0.0"));
    UpdatePreference dialog;
    QString message;
    EXPECT_EQ(ManualCheck(dialog, &message)->CheckResult(), QCheckUpdate::Result::UpToDate);
    // Equality, not a part of the text: "16.4" is not "16.4.0.0".
    OpenVersionRecord()->setValue(QStringLiteral("VNo"), QStringLiteral("16.4"));
    EXPECT_EQ(ManualCheck(dialog, &message)->CheckResult(), QCheckUpdate::Result::Offered);

    VersionNumber a, b;
    ASSERT_TRUE(ParseVersion(QStringLiteral("16.3.0.0"), &a));
    ASSERT_TRUE(ParseVersion(QStringLiteral("6.4.0.0"), &b));
    EXPECT_EQ(CompareVersions(a, b), UpdateKind::None);
    EXPECT_FALSE(ParseVersion(QStringLiteral("16.3.0"), &b));
    EXPECT_FALSE(FillSoftwareUpdate(QStringLiteral("Minor"), QString(32, QLatin1Char('1')), QStringLiteral("t")));
    EXPECT_TRUE(FillSoftwareUpdate(QStringLiteral("Minor"), QString(31, QLatin1Char('1')), QStringLiteral("t")));
}

TEST(UpdateSettings, FirstStartDefaultsAndTheSchedule)
{
    UpdateFixture fixture;
    fixture.tree.Write(QStringLiteral("own.plist"), Plist(QString()));
    const QDate wednesday(2026, 12, 16);
    const auto today = UpdatePreference::s_today;
    QDate now = wednesday;
    UpdatePreference::s_today = [&now] { return now; };
    UpdatePreference dialog;
    const auto store = OpenPreferencesStore();
    EXPECT_EQ(store->value(QStringLiteral("UpdateInterval")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(store->value(QStringLiteral("CheckForUpdate")).toBool());
    EXPECT_EQ(store->value(QStringLiteral("LastUpdateCheck")).toString(), QStringLiteral("3"));
    EXPECT_NE(dialog.OnPeriodicallyCheckUpdate(), nullptr);
    now = wednesday.addDays(1);
    EXPECT_EQ(dialog.OnPeriodicallyCheckUpdate(), nullptr);

    // Monthly, saved on the 31st: only months with a 31st check.
    now = QDate(2026, 12, 31);
    dialog.comboBoxUpdates->setCurrentIndex(2);
    QTest::mouseClick(dialog.CloseButton, Qt::LeftButton);
    EXPECT_EQ(store->value(QStringLiteral("LastUpdateCheck")).toString(), QStringLiteral("31"));
    now = QDate(2027, 1, 31);
    EXPECT_NE(dialog.OnPeriodicallyCheckUpdate(), nullptr);
    now = QDate(2027, 2, 28);
    EXPECT_EQ(dialog.OnPeriodicallyCheckUpdate(), nullptr);

    // Off: empty interval, no check, the list disabled next time, the anchor kept.
    dialog.CheckForUpdateCheckBox->setChecked(false);
    QTest::mouseClick(dialog.CloseButton, Qt::LeftButton);
    EXPECT_EQ(store->value(QStringLiteral("UpdateInterval")).toString(), QString());
    EXPECT_FALSE(store->value(QStringLiteral("CheckForUpdate")).toBool());
    EXPECT_EQ(store->value(QStringLiteral("LastUpdateCheck")).toString(), QStringLiteral("31"));
    EXPECT_EQ(dialog.OnPeriodicallyCheckUpdate(), nullptr);
    UpdatePreference again;
    EXPECT_FALSE(again.comboBoxUpdates->isEnabled());
    UpdatePreference::s_today = today;
}

// Every way out of the two update windows does what the window's own button
// does: the settings window keeps what it shows as Close does, and the
// update offer gives the staged version text up as Cancel does.
TEST(UpdateWindows, EveryWayOutDoesWhatTheirButtonDoes)
{
    UpdateFixture fixture;
    const struct
    {
        const char* name;
        std::function<void(QDialog*)> leave;
    } ways[] = {
        {"button", [](QDialog* dialog) {
             const char* button = qobject_cast<UpdatePreference*>(dialog) ? "CloseButton" : "CancelButton";
             QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
         }},
        {"Escape", [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"window manager", [](QDialog* dialog) { WindowManagerClose(dialog); }},
    };
    UpdatePreference settings;
    const auto store = OpenPreferencesStore();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Twice each way, so the second leaves the other setting.
        for (int round = 0; round < 2; ++round) {
            settings.show();
            const bool wanted = !store->value(QStringLiteral("CheckForUpdate")).toBool();
            settings.CheckForUpdateCheckBox->setChecked(wanted);
            way.leave(&settings);
            QCoreApplication::processEvents();
            EXPECT_FALSE(settings.isVisible());
            EXPECT_EQ(store->value(QStringLiteral("CheckForUpdate")).toBool(), wanted);
        }

        QFile staged(UpdateStagingPath() + QLatin1Char('/') + VersionFileName());
        ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
        staged.write("9.9.9\n");
        staged.close();
        QMinorUpdate offer(&settings);
        offer.show();
        QCoreApplication::processEvents();
        way.leave(&offer);
        QCoreApplication::processEvents();
        EXPECT_FALSE(offer.isVisible());
        EXPECT_FALSE(staged.exists());
    }
}
