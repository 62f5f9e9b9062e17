#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/core/GlobalApp.h"
#include "tests/support/TestTree.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

ToolRunner::StandIn Prints(const QByteArray& text)
{
    return [text](const QStringList&) {
        return ToolOutput::Printed(QString::fromUtf8(text));
    };
}

// Gives hand-written macOS answers for the length of a test.
class MacAnswers : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const QString& tool : m_replaced)
            ToolRunner::SetStandIn(tool, {});
        // Restore the default stand-ins the other tests rely on.
        ToolRunner::SetStandIn(QStringLiteral("sw_vers"), {});
    }
    void Answer(const QString& tool, const QByteArray& text)
    {
        ToolRunner::SetStandIn(tool, Prints(text));
        m_replaced << tool;
    }
    QStringList m_replaced;
};

// Each row gives team, bundle, allowed and developer name in that order; flags is fixed at 0. A
// failed ASSERT returns from this helper alone, so the calling test still runs on.
void MakeConsentDatabase(const QString& path, const QList<QVariantList>& rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE kext_policy (team_id TEXT, bundle_id TEXT, allowed INTEGER,"
                                          " developer_name TEXT, flags INTEGER)")));
        for (const QVariantList& row : rows) {
            q.prepare(QStringLiteral("INSERT INTO kext_policy VALUES (?, ?, ?, ?, 0)"));
            for (const QVariant& v : row)
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

} // namespace

TEST(EnvironmentProbes, SipVersionRange)
{
    const struct
    {
        const char* version;
        // The range starts at 10.13 and still holds at 12.0.1, while 10.12.6 and 13.1 fall
        // outside. A bare 12 is refused although 12.0.1 passes, so the minor part matters.
        bool inRange;
    } cases[] = {{"10.12.6", false}, {"13.1", false}, {"10.13", true}, {"10.15.7", true},
                 {"11.6", true},     {"12.0.1", true}, {"12", false},   {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSipVersionInRange(QString::fromLatin1(c.version)), c.inRange) << c.version;
}

TEST(EnvironmentProbes, CsrutilReports)
{
    EXPECT_TRUE(IsSipStatusEnabled({QStringLiteral("System Integrity Protection status: enabled.")}));
    EXPECT_FALSE(IsSipStatusEnabled({QStringLiteral("System Integrity Protection status: disabled.")}));
    // A custom configuration does not count as enabled, even though its first line contains that
    // word.
    EXPECT_FALSE(IsSipStatusEnabled({QStringLiteral("System Integrity Protection status: enabled (Custom Configuration)."),
                                     QStringLiteral(""), QStringLiteral("Configuration:"),
                                     QStringLiteral("\tApple Internal: disabled"),
                                     QStringLiteral("\tFilesystem Protections: disabled")}));
    // The first line does not settle the answer: an enabled status on a later line still counts.
    EXPECT_TRUE(IsSipStatusEnabled({QStringLiteral("System Integrity Protection status: unknown"),
                                    QStringLiteral("System Integrity Protection status: enabled")}));
    EXPECT_FALSE(IsSipStatusEnabled({}));
}

TEST(EnvironmentProbes, BrandAndHardwareAesLines)
{
    EXPECT_TRUE(IsAppleM1Brand(QStringLiteral("Apple M1")));
    EXPECT_TRUE(IsAppleM1Brand(QStringLiteral("apple m1")));
    // The brand must match as a whole apart from case, so a longer name that begins with Apple M1
    // is refused.
    EXPECT_FALSE(IsAppleM1Brand(QStringLiteral("Apple M1 Pro")));
    EXPECT_FALSE(IsAppleM1Brand(QStringLiteral("Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz")));
    EXPECT_TRUE(IsHardwareAesLine(QStringLiteral("   Hardware AES Support:      Yes")));
    EXPECT_FALSE(IsHardwareAesLine(QStringLiteral("   Hardware AES Support:      No")));
    EXPECT_FALSE(IsHardwareAesLine(QString()));
}

TEST_F(MacAnswers, SipProbeAsksCsrutilOnlyForVersionsInRange)
{
    int csrutilRuns = 0;
    ToolRunner::SetStandIn(QStringLiteral("csrutil"), [&](const QStringList&) {
        ++csrutilRuns;
        return ToolOutput::Printed(QStringLiteral("System Integrity Protection status: enabled.\n"));
    });
    m_replaced << QStringLiteral("csrutil");
    Answer(QStringLiteral("sw_vers"), "ProductName:\tMac OS X\nProductVersion:\t10.12.6\n");
    EXPECT_FALSE(IsValidSIPEnabled());
    // Version 10.12.6 is below the range, so the probe must answer without running csrutil; 11.6
    // below then accounts for the single run.
    EXPECT_EQ(csrutilRuns, 0);
    Answer(QStringLiteral("sw_vers"), "ProductName:\tmacOS\nProductVersion:\t11.6\nBuildVersion:\t20G165\n");
    EXPECT_TRUE(IsValidSIPEnabled());
    EXPECT_EQ(csrutilRuns, 1);
}

TEST_F(MacAnswers, T2ProbeAsksTheRootVolumeUnlessTheMachineIsAnM1)
{
    Answer(QStringLiteral("sysctl"), "Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz\n");
    Answer(QStringLiteral("diskutil"), "   Device Identifier:         disk1s1\n   Hardware AES Support:      Yes\n");
    pApp.m_nBootMode = 16;
    EXPECT_FALSE(IsAppleM1ChipMachine());
    EXPECT_TRUE(IsT2SecurityChipMachine());
    Answer(QStringLiteral("sysctl"), "Apple M1\n");
    EXPECT_TRUE(IsAppleM1ChipMachine());
    // The diskutil answer still reports AES support, so this refusal comes from the M1 brand.
    EXPECT_FALSE(IsT2SecurityChipMachine());
}

TEST(EnvironmentProbes, OnLinuxTheMachineIsNeitherProtectedNorAppleSilicon)
{
    EXPECT_FALSE(IsValidSIPEnabled());
    EXPECT_FALSE(IsAppleM1ChipMachine());
    EXPECT_FALSE(IsT2SecurityChipMachine());
}

TEST(EnvironmentProbes, ConsentDatabaseFirstMatchingRowDecides)
{
    TestTree tree;
    const QString team = QString::fromLatin1(kMakerTeamId);
    const QString bundle = QString::fromLatin1(kDiskReaderBundleId);
    const QString maker = QString::fromLatin1(kMakerDeveloperName);

    const QString allowed = tree.Path(QStringLiteral("allowed.db"));
    // The first row belongs to another bundle and must be passed over. The second matches although
    // its bundle is in upper case and its developer name in lower case.
    MakeConsentDatabase(allowed, {{team, QStringLiteral("com.other.kext"), 1, maker},
                                  {team, bundle.toUpper(), 1, maker.toLower()}});
    EXPECT_TRUE(IsUserFullyAllowedKEXT(allowed));

    const QString firstDenies = tree.Path(QStringLiteral("denied.db"));
    // Both rows match and differ only in allowed: the 0 comes first and decides, so the later 1
    // cannot grant consent.
    MakeConsentDatabase(firstDenies, {{team, bundle, 0, maker}, {team, bundle, 1, maker}});
    EXPECT_FALSE(IsUserFullyAllowedKEXT(firstDenies));

    const QString otherTeam = tree.Path(QStringLiteral("other.db"));
    MakeConsentDatabase(otherTeam, {{QStringLiteral("AAAAAAAAAA"), bundle, 1, maker}});
    EXPECT_FALSE(IsUserFullyAllowedKEXT(otherTeam));

    // A team id that tries to change the query is only ever a value.
    const QString missing = tree.Path(QStringLiteral("missing.db"));
    EXPECT_FALSE(IsUserFullyAllowedKEXT(missing));
    // SQLite by default creates a database file that it is asked to open, so the probe must not
    // leave an empty one behind.
    EXPECT_FALSE(QFile::exists(missing));
}
