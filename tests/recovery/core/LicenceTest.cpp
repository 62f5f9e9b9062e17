/*
 * Runs AcceptLicenceAgreement with settings and agreement files kept in a temporary tree, and
 * checks the text and layout of the dialog. The dialog is modal and holds up its caller, so
 * AnswerWith must queue the answer before the call. Afterwards the tests compare the returned
 * value, whether the dialog was seen, and what was stored for the edition. The last two tests
 * build the dialog directly, one with its own German file and one with the agreement from the
 * bundle.
 */
#include "platform/plist/PlistFormat.h"
#include "recovery/about/QLicenseAgreement.h"
#include "recovery/core/Edition.h"
#include "recovery/core/StartUp.h"
#include "tests/support/TestTree.h"
#include "recovery/core/SettingsStores.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

enum class Answer { Agree, Disagree, Close };

// Googletest builds a new fixture for each test, so every test starts with an empty tree and no
// stored answer.
class LicenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // setPath affects only QSettings objects created later, so it has to come before a store
        // is opened.
        QSettings::setPath(PlistFormat(), QSettings::UserScope, m_tree.Path());
        m_savedResources = pApp.m_strProductResourcesPath;
        pApp.m_strProductResourcesPath = m_tree.Path() + QStringLiteral("/Resources");
        m_tree.Write(QStringLiteral("Resources/Eula_EN.txt"), "The licence agreement, in English.\n");
    }
    void TearDown() override
    {
        // pApp outlives the fixture, so the path and the German flag are put back for later tests.
        pApp.m_strProductResourcesPath = m_savedResources;
        pApp.m_bGerman = 0;
    }

    // The result is an invalid QVariant when the key is absent, which sets "never answered" apart
    // from a stored text.
    static QVariant Stored(unsigned char edition)
    {
        return OpenSettingsStore(QStringLiteral("zuderaz"), EditionPreferencesName(edition))->value(QStringLiteral("LicenseAgreement"));
    }
    static void Store(unsigned char edition, const QString& answer)
    {
        OpenSettingsStore(QStringLiteral("zuderaz"), EditionPreferencesName(edition))->setValue(QStringLiteral("LicenseAgreement"), answer);
    }

    // Answers the licence dialog when it shows; records whether it did.
    void AnswerWith(Answer answer)
    {
        // A zero timer fires as soon as an event loop runs, here the dialog's own. If the dialog
        // is not yet the active modal widget, the answer is queued again until it is.
        QTimer::singleShot(0, [this, answer] {
            auto* dialog = qobject_cast<QLicenseAgreement*>(QApplication::activeModalWidget());
            if (!dialog)
                return AnswerWith(answer);
            m_shown = true;
            // The text is read before a button is pressed, while the dialog is certain to exist.
            m_text = dialog->AgreementTextEdit->toPlainText();
            if (answer == Answer::Agree)
                dialog->AgreeButton->click();
            else if (answer == Answer::Disagree)
                dialog->DisagreeButton->click();
            else
                dialog->reject();
        });
    }

    TestTree m_tree;
    bool m_shown = false;
    QString m_text;
    QString m_savedResources;
};

} // namespace

TEST_F(LicenceTest, StoredAgreementSkipsTheDialog)
{
    Store(kPhotoEdition, QStringLiteral("Agree"));
    bool sawDialog = false;
    QTimer::singleShot(0, [&] { sawDialog = QApplication::activeModalWidget() != nullptr; });
    EXPECT_TRUE(AcceptLicenceAgreement(kPhotoEdition));
    // With no dialog there was no event loop, so the timer is still waiting. It has to fire here,
    // before sawDialog is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawDialog);
}

TEST_F(LicenceTest, AgreeingIsStoredForTheEditionAndAskedOnlyOnce)
{
    AnswerWith(Answer::Agree);
    EXPECT_TRUE(AcceptLicenceAgreement(kDataEdition));
    EXPECT_TRUE(m_shown);
    EXPECT_EQ(m_text, QStringLiteral("The licence agreement, in English.\n"));
    EXPECT_EQ(Stored(kDataEdition).toString(), QStringLiteral("Agree"));
    // An answer counts for its own edition; agreeing for one leaves the other unasked.
    EXPECT_FALSE(Stored(kPhotoEdition).isValid());
    m_shown = false;
    // No answer is queued for this second call, so the stored one must let it return by itself.
    EXPECT_TRUE(AcceptLicenceAgreement(kDataEdition));
    EXPECT_FALSE(m_shown);
}

TEST_F(LicenceTest, OtherLetterCaseIsNotAnAgreement)
{
    Store(kPhotoEdition, QStringLiteral("agree"));
    AnswerWith(Answer::Disagree);
    EXPECT_FALSE(AcceptLicenceAgreement(kPhotoEdition));
    EXPECT_TRUE(m_shown);
    // The comparison heeds letter case, and declining leaves the earlier value untouched.
    EXPECT_EQ(Stored(kPhotoEdition).toString(), QStringLiteral("agree"));
}

TEST_F(LicenceTest, ClosingTheDialogDeclinesAndStoresNothing)
{
    AnswerWith(Answer::Close);
    EXPECT_FALSE(AcceptLicenceAgreement(kPhotoEdition));
    EXPECT_TRUE(m_shown);
    EXPECT_FALSE(Stored(kPhotoEdition).isValid());
}

// The agreement comes from the file of the interface language only.
TEST_F(LicenceTest, AgreementFileOfTheInterfaceLanguage)
{
    pApp.m_bGerman = 1;
    // At this point the tree holds just Eula_EN.txt. The empty text shows that a missing German
    // file is not replaced by the English one.
    EXPECT_TRUE(QLicenseAgreement().AgreementTextEdit->toPlainText().isEmpty());
    m_tree.Write(QStringLiteral("Resources/Eula_DE.txt"), "Die Lizenzvereinbarung.\n");
    // The dialog reads the file while it is built, so the file has to be written first.
    QLicenseAgreement german;
    EXPECT_EQ(german.AgreementTextEdit->toPlainText(), QStringLiteral("Die Lizenzvereinbarung.\n"));
    // The flag picks the agreement file but does not translate the button.
    EXPECT_EQ(german.AgreeButton->text(), QStringLiteral("I Agree"));
    EXPECT_EQ(german.size(), QSize(627, 423));
    EXPECT_EQ(german.AgreementTextEdit->geometry(), QRect(115, 10, 501, 339));
    EXPECT_TRUE(german.AgreementTextEdit->isReadOnly());
}

// The agreement the program ships is headed as the dialog's title strip reads
// ("License Agreement"), not in another spelling below it.
TEST_F(LicenceTest, ShippedAgreementIsHeadedAsTheTitleStrip)
{
    pApp.m_strProductResourcesPath = QStringLiteral(SUITE_BUNDLE_DIR "/Vuvazove.app/Contents/Resources");
    QLicenseAgreement dialog;
    dialog.show();
    // A picture is saved only when SUITE_SHOTS_DIR is set; the checks do not depend on it.
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        dialog.grab().save(shots + QStringLiteral("/hW-licence-agreement.png"));
    // Section 0 to 0 is the text before the first line break, that is, the heading line.
    const QString heading = dialog.AgreementTextEdit->toPlainText().section(QLatin1Char('\n'), 0, 0);
    ASSERT_NE(dialog.m_pCaptionLabel, nullptr);
    EXPECT_EQ(dialog.m_pCaptionLabel->text(), QStringLiteral("License Agreement"));
    EXPECT_TRUE(heading.contains(dialog.m_pCaptionLabel->text(), Qt::CaseInsensitive)) << heading.toStdString();
    EXPECT_FALSE(dialog.AgreementTextEdit->toPlainText().contains(QStringLiteral("licence"), Qt::CaseInsensitive));
}
