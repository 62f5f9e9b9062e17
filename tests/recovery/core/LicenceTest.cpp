#include "platform/PlistFormat.h"
#include "recovery/about/QLicenseAgreement.h"
#include "recovery/core/Edition.h"
#include "recovery/core/StartUp.h"
#include "tests/support/TestTree.h"
#include "recovery/core/SettingsStores.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

enum class Answer { Agree, Disagree, Close };

class LicenceTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings::setPath(PlistFormat(), QSettings::UserScope, m_tree.Path()); }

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
        QTimer::singleShot(0, [this, answer] {
            auto* dialog = qobject_cast<QLicenseAgreement*>(QApplication::activeModalWidget());
            if (!dialog)
                return AnswerWith(answer);
            m_shown = true;
            m_text = dialog->textBrowser->toPlainText();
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
};

} // namespace

TEST_F(LicenceTest, StoredAgreementSkipsTheDialog)
{
    Store(kPhotoEdition, QStringLiteral("Agree"));
    bool sawDialog = false;
    QTimer::singleShot(0, [&] { sawDialog = QApplication::activeModalWidget() != nullptr; });
    EXPECT_TRUE(AcceptLicenceAgreement(kPhotoEdition));
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawDialog);
}

TEST_F(LicenceTest, AgreeingIsStoredForTheEditionAndAskedOnlyOnce)
{
    AnswerWith(Answer::Agree);
    EXPECT_TRUE(AcceptLicenceAgreement(kDataEdition));
    EXPECT_TRUE(m_shown);
    EXPECT_TRUE(m_text.contains(QLatin1String("licence agreement"))) << m_text.toStdString();
    EXPECT_EQ(Stored(kDataEdition).toString(), QStringLiteral("Agree"));
    EXPECT_FALSE(Stored(kPhotoEdition).isValid());
    m_shown = false;
    EXPECT_TRUE(AcceptLicenceAgreement(kDataEdition));
    EXPECT_FALSE(m_shown);
}

TEST_F(LicenceTest, OtherLetterCaseIsNotAnAgreement)
{
    Store(kPhotoEdition, QStringLiteral("agree"));
    AnswerWith(Answer::Disagree);
    EXPECT_FALSE(AcceptLicenceAgreement(kPhotoEdition));
    EXPECT_TRUE(m_shown);
    EXPECT_EQ(Stored(kPhotoEdition).toString(), QStringLiteral("agree"));
}

TEST_F(LicenceTest, ClosingTheDialogDeclinesAndStoresNothing)
{
    AnswerWith(Answer::Close);
    EXPECT_FALSE(AcceptLicenceAgreement(kPhotoEdition));
    EXPECT_TRUE(m_shown);
    EXPECT_FALSE(Stored(kPhotoEdition).isValid());
}
