#include "recovery/DiskManager/DiskReaderIdentity.h"
#include "recovery/permissions/PermissionGate.h"
#include "tests/support/TestTree.h"

#include <QFile>
#include <QStringList>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A consent database as the system keeps it, written by the sqlite3 tool.
QString ConsentDatabase(TestTree& tree, const QString& name, const QString& rows)
{
    const QString path = tree.Path(name);
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path});
    sqlite.waitForStarted();
    sqlite.write(("CREATE TABLE kext_policy (team_id TEXT, bundle_id TEXT, allowed BOOLEAN, developer_name TEXT, "
                  "flags INTEGER);\n" + rows)
                     .toUtf8());
    sqlite.closeWriteChannel();
    sqlite.waitForFinished();
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    return path;
}

QString Row(const char* team, const char* bundle, int allowed, const char* developer)
{
    return QStringLiteral("INSERT INTO kext_policy VALUES ('%1', '%2', %3, '%4', 0);\n")
        .arg(QLatin1String(team), QLatin1String(bundle))
        .arg(allowed)
        .arg(QLatin1String(developer));
}

} // namespace

TEST(PermissionMatrix, ConsentComesFromTheDatabaseAndAMissingOneIsNoRecord)
{
    TestTree tree;
    const struct
    {
        const char* name;
        QString rows;
        PermissionFacts::Consent consent;
    } cases[] = {
        {"allowed.db", Row(kMakerTeamId, kDiskReaderBundleId, 1, kMakerDeveloperName), PermissionFacts::Allowed},
        {"pending.db", Row(kMakerTeamId, kDiskReaderBundleId, 0, kMakerDeveloperName), PermissionFacts::NotAllowed},
        // A value other than 0 or 1 leaves "allowed" at its preset no.
        {"odd.db", Row(kMakerTeamId, kDiskReaderBundleId, 7, kMakerDeveloperName), PermissionFacts::NotAllowed},
        {"other-bundle.db", Row(kMakerTeamId, "com.other.kext", 1, kMakerDeveloperName), PermissionFacts::NoRecord},
        {"other-team.db", Row("AAAAAAAAAA", kDiskReaderBundleId, 1, kMakerDeveloperName), PermissionFacts::NoRecord},
        // The first row that names the extension decides.
        {"first-decides.db",
         Row(kMakerTeamId, "com.other.kext", 1, kMakerDeveloperName)
             + Row(kMakerTeamId, kDiskReaderBundleId, 0, kMakerDeveloperName)
             + Row(kMakerTeamId, kDiskReaderBundleId, 1, kMakerDeveloperName),
         PermissionFacts::NotAllowed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConsentFromDatabase(ConsentDatabase(tree, QLatin1String(c.name), c.rows)), c.consent);
    }
    // No database is an ordinary no: nothing is printed, nothing is made.
    static QStringList printed;
    printed.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { printed << text; });
    const QString missing = tree.Path(QStringLiteral("missing.db"));
    EXPECT_EQ(ConsentFromDatabase(missing), PermissionFacts::NoRecord);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(PermissionMatrix, StartupVolumeAndWholeDiskSteps)
{
    TestTree tree;
    const PermissionFacts::Consent allowed = ConsentFromDatabase(
        ConsentDatabase(tree, QStringLiteral("a.db"), Row(kMakerTeamId, kDiskReaderBundleId, 1, kMakerDeveloperName)));
    const PermissionFacts::Consent pending = ConsentFromDatabase(
        ConsentDatabase(tree, QStringLiteral("p.db"), Row(kMakerTeamId, kDiskReaderBundleId, 0, kMakerDeveloperName)));
    const PermissionFacts::Consent none = ConsentFromDatabase(tree.Path(QStringLiteral("none.db")));

    using S = PermissionStep;
    const struct
    {
        unsigned char chip;
        bool deep;
        bool sip;
        bool marked;
        bool fullDiskAccess;
        bool recoveryBoot;
        PermissionFacts::Consent consent;
        S drive;      // startup volume on the drive page
        S wholeDisk;  // whole block-storage disk on the whole-disk page
    } cases[] = {
        // The Linux facts: no chip, protection off, full disk access.
        {0, false, false, false, true, false, none, S::Proceed, S::Proceed},
        {0, true, false, true, true, false, none, S::Proceed, S::Proceed},
        // No chip, protection on: the extension steps by the consent database.
        {0, false, true, true, true, false, none, S::KextNotice, S::KextNotice},
        {0, true, true, true, true, false, pending, S::KextPending, S::KextPending},
        {0, false, true, true, true, false, allowed, S::StageAndProceed, S::StageAndProceed},
        {0, false, true, false, true, false, none, S::Proceed, S::Proceed},
        // T2: full disk access first; the extension only for a deep scan.
        {32, false, true, true, false, false, none, S::FullDiskAccess, S::KextNotice},
        {32, false, true, true, true, false, none, S::Proceed, S::KextNotice},
        {32, true, true, true, true, false, none, S::KextNotice, S::KextNotice},
        // Apple silicon: the recovery-mode guidance for a deep scan of a
        // protected record, never the extension.
        {16, true, true, true, true, false, allowed, S::RecoveryMode, S::RecoveryMode},
        {16, false, true, true, true, false, none, S::Proceed, S::RecoveryMode},
        {16, true, true, false, true, false, none, S::Proceed, S::Proceed},
        {16, true, true, true, false, false, none, S::FullDiskAccess, S::RecoveryMode},
        // From a recovery system the startup volume is left alone.
        {0, true, true, true, true, true, none, S::EndSilently, S::KextNotice},
    };
    for (const auto& c : cases) {
        PermissionFacts facts;
        facts.chipKind = c.chip;
        facts.deepScan = c.deep;
        facts.sipEnabled = c.sip;
        facts.recordMarked = c.marked;
        facts.fullDiskAccess = c.fullDiskAccess;
        facts.recoveryBoot = c.recoveryBoot;
        facts.consent = c.consent;
        facts.startupVolume = true;
        SCOPED_TRACE(testing::Message() << int(c.chip) << " deep " << c.deep << " sip " << c.sip << " marked "
                                        << c.marked << " fda " << c.fullDiskAccess << " recovery " << c.recoveryBoot);
        EXPECT_EQ(DriveScanStep(facts), c.drive);
        EXPECT_EQ(WholeDiskScanStep(facts), c.wholeDisk);
        // Any other volume than the startup volume is scanned without a step.
        facts.startupVolume = false;
        EXPECT_EQ(DriveScanStep(facts), S::Proceed);
    }
}

TEST(PermissionMatrix, DeepScanGateFromTheResultsWindow)
{
    using S = DeepScanStep;
    using C = PermissionFacts;
    const struct
    {
        unsigned char chip;
        bool sip;
        bool marked;
        bool recoveryBoot;
        C::Consent consent;
        S first;        // on pressing Deep Scan
        S afterEnable;  // after Enable Extension in the T2 offer
    } cases[] = {
        // What the Linux probes give: no chip and protection off.
        {0, false, false, false, C::NoRecord, S::NotApplicable, S::NotApplicable},
        {0, false, true, false, C::NoRecord, S::NotApplicable, S::NotApplicable},
        // No chip is never gated, whatever the protection and the database say.
        {0, true, true, false, C::NotAllowed, S::NotApplicable, S::Pending},
        // T2: allowed goes on at once; anything else is offered.
        {32, true, true, false, C::Allowed, S::StageAndProceed, S::StageAndProceed},
        {32, true, true, false, C::NoRecord, S::ChipOffer, S::Approval},
        {32, true, true, false, C::NotAllowed, S::ChipOffer, S::Pending},
        {32, true, false, false, C::NoRecord, S::ChipOffer, S::NotApplicable},
        {32, true, false, false, C::Allowed, S::StageAndProceed, S::StageAndProceed},
        {32, false, true, false, C::NoRecord, S::NotApplicable, S::NotApplicable},
        {32, true, true, true, C::NoRecord, S::NotApplicable, S::Approval},
        // Apple silicon: only the mark counts, never the database.
        {16, true, true, false, C::Allowed, S::ChipOffer, S::StageAndProceed},
        {16, false, true, false, C::NoRecord, S::ChipOffer, S::NotApplicable},
        {16, true, false, false, C::NoRecord, S::NotApplicable, S::NotApplicable},
        {16, true, true, true, C::NoRecord, S::NotApplicable, S::Approval},
        // An unknown chip kind goes on.
        {8, true, true, false, C::NoRecord, S::NotApplicable, S::Approval},
    };
    for (const auto& c : cases) {
        PermissionFacts facts;
        facts.chipKind = c.chip;
        facts.sipEnabled = c.sip;
        facts.recordMarked = c.marked;
        facts.recoveryBoot = c.recoveryBoot;
        facts.consent = c.consent;
        facts.deepScan = true;
        SCOPED_TRACE(testing::Message() << int(c.chip) << " sip " << c.sip << " marked " << c.marked << " recovery "
                                        << c.recoveryBoot << " consent " << int(c.consent));
        EXPECT_EQ(DeepScanFirstStep(facts), c.first);
        EXPECT_EQ(DeepScanAfterEnable(facts), c.afterEnable);
    }
}
