// The copy thread on a real disk image: the body equals dd's copy of the
// range, unreadable sectors become counted zeros, a stopped copy keeps a
// valid trailer, and a destination that cannot take the image is a failure.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/QCreateImageThread.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/support/TestTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

class CopyThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_source = SourceDiskRecord();
        pApp.m_pCurrentDrive = &m_source;
        pApp.m_nEdition = 16;
        pApp.m_bStopProcess = 0;
    }
    void TearDown() override
    {
        SetUnreadableSectors(QString(), {});
        pApp.m_pCurrentDrive = nullptr;
    }
    QString Image(const QString& name) const { return m_tree.Path(name); }

    tagDriveInfo m_source;
    TestTree m_tree;
};

constexpr long long kVolumeStart = 2048;
constexpr long long kVolumeEnd = 2048 + 81920;

} // namespace

TEST_F(CopyThread, BodyIsDdOfTheRangeAndTheTrailerReadsOutside)
{
    const QString source = ImagingSource();
    const QByteArray hashBefore = Sha256Of(source);
    const QDateTime modifiedBefore = QFileInfo(source).lastModified();
    const QString image = Image(QStringLiteral("volume.dmg"));
    QList<unsigned long> gauge;
    {
        QCreateImageThread thread;
        QObject::connect(&thread, &QCreateImageThread::CreateImageProgressValue, &thread,
                         [&](unsigned long value) { gauge << value; }, Qt::DirectConnection);
        int success = 0;
        QObject::connect(&thread, &QCreateImageThread::OnCreateImageSuccess, &thread, [&] { ++success; },
                         Qt::DirectConnection);
        thread.SetInitialSettings(QString::number(kVolumeStart), QString::number(kVolumeEnd));
        thread.SetDestinationPathSettings(image);
        thread.wait();
        EXPECT_EQ(success, 1);
    }
    const long long body = (kVolumeEnd - kVolumeStart) * 512;
    EXPECT_EQ(QFileInfo(image).size(), body + 565);
    const QString reference = Image(QStringLiteral("dd.bin"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("dd"), {QStringLiteral("if=") + source, QStringLiteral("of=") + reference,
                                                       QStringLiteral("bs=512"),
                                                       QStringLiteral("skip=%1").arg(kVolumeStart),
                                                       QStringLiteral("count=%1").arg(kVolumeEnd - kVolumeStart),
                                                       QStringLiteral("status=none")}),
              0);
    EXPECT_TRUE(SameBytes(image, 0, reference, body));
    EXPECT_EQ(pApp.m_nBadSectorCount, 0u);

    const QMap<QString, QString> trailer = TrailerByScript(image);
    EXPECT_EQ(trailer.value("body").toLongLong(), body);
    EXPECT_EQ(trailer.value("count").toLongLong(), kVolumeEnd - kVolumeStart);
    EXPECT_EQ(trailer.value("media"), QStringLiteral("5"));
    EXPECT_EQ(trailer.value("signature"), QStringLiteral("MEDIAIMAGEUSINGZUDERAZTALWICKMACDATARECVRY"));
    EXPECT_EQ(trailer.value("signature_rest_zero"), QStringLiteral("1"));
    EXPECT_EQ(trailer.value("fs"), QStringLiteral("2"));
    EXPECT_EQ(trailer.value("sector_size"), QStringLiteral("512"));
    EXPECT_EQ(trailer.value("order"), QStringLiteral("1"));
    EXPECT_EQ(trailer.value("reserved_zero"), QStringLiteral("1"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\S+ \\d\\d:\\d\\d:\\d\\d$"))
                    .match(trailer.value("date"))
                    .hasMatch())
        << trailer.value("date").toStdString();

    // The gauge runs from 0 to its end, never backwards.
    ASSERT_FALSE(gauge.isEmpty());
    EXPECT_EQ(gauge.first(), 0u);
    EXPECT_EQ(gauge.last(), QCreateImageThread::kGaugeMaximum - 1);
    for (int i = 1; i + 1 < gauge.size(); ++i)
        ASSERT_LE(gauge.at(i - 1), gauge.at(i));

    EXPECT_EQ(Sha256Of(source), hashBefore);
    EXPECT_EQ(QFileInfo(source).lastModified(), modifiedBefore);
}

TEST_F(CopyThread, SmallAndEmptyRanges)
{
    struct Case { long long first; long long end; long long fileBytes; };
    const Case cases[] = {{0, 1000, 512565}, {500, 500, 565}, {97000, 98304, 1304 * 512 + 565}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const QString image = Image(QStringLiteral("small-%1.dmg").arg(c.first));
        const QMap<QString, int> results = CopyImage(image, c.first, c.end);
        EXPECT_EQ(results.value("success"), 1);
        EXPECT_EQ(QFileInfo(image).size(), c.fileBytes);
        EXPECT_EQ(TrailerByScript(image).value("count").toLongLong(), c.end - c.first);
        EXPECT_TRUE(QProcess::execute(QStringLiteral("cmp"),
                                      {QStringLiteral("-s"), QStringLiteral("-n"),
                                       QString::number((c.end - c.first) * 512),
                                       QStringLiteral("-i"), QStringLiteral("0:%1").arg(c.first * 512), image,
                                       ImagingSource()})
                    == 0);
    }
}

TEST_F(CopyThread, UnreadableSectorsBecomeCountedZeros)
{
    struct Case { long long first; long long end; QVector<long long> bad; };
    // Sectors in chunks read whole (a short read stops before the first bad
    // one) and in the final part read in one request.
    const Case cases[] = {
        {kVolumeStart, kVolumeEnd, {2100, 2101, 40000, kVolumeEnd - 1}},
        {0, 1000, {0, 999}},
        {0, 1000, {500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad.first());
        SetUnreadableSectors(ImagingSource(), c.bad);
        const QString image = Image(QStringLiteral("bad.dmg"));
        const QMap<QString, int> results = CopyImage(image, c.first, c.end);
        SetUnreadableSectors(QString(), {});
        EXPECT_EQ(results.value("success"), 1);
        EXPECT_EQ(pApp.m_nBadSectorCount, static_cast<unsigned long long>(c.bad.size()));
        QFile copy(image);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        QFile original(ImagingSource());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        original.seek(c.first * 512);
        const QByteArray from = original.read((c.end - c.first) * 512);
        const QByteArray to = copy.read((c.end - c.first) * 512);
        ASSERT_EQ(from.size(), to.size());
        for (long long sector = c.first; sector < c.end; ++sector) {
            const int at = static_cast<int>((sector - c.first) * 512);
            if (c.bad.contains(sector))
                ASSERT_EQ(to.mid(at, 512), QByteArray(512, '\0')) << sector;
            else
                ASSERT_EQ(to.mid(at, 512), from.mid(at, 512)) << sector;
        }
    }
}

TEST_F(CopyThread, StoppedCopyKeepsAValidTrailerThatOpens)
{
    const QString image = Image(QStringLiteral("stopped.dmg"));
    int aborted = 0;
    {
        QCreateImageThread thread;
        QObject::connect(&thread, &QCreateImageThread::CreateImageProgressValue, &thread,
                         [](unsigned long value) {
                             if (value == 3)
                                 pApp.m_bStopProcess = 1;
                         },
                         Qt::DirectConnection);
        QObject::connect(&thread, &QCreateImageThread::OnCreateImageAbort, &thread, [&] { ++aborted; },
                         Qt::DirectConnection);
        thread.SetInitialSettings(QString::number(kVolumeStart), QString::number(kVolumeEnd));
        thread.SetDestinationPathSettings(image);
        thread.wait();
    }
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(pApp.m_bStopProcess, 0);
    const QMap<QString, QString> trailer = TrailerByScript(image);
    const long long count = trailer.value("count").toLongLong();
    EXPECT_GT(count, 0);
    EXPECT_LT(count, kVolumeEnd - kVolumeStart);
    EXPECT_EQ(trailer.value("body").toLongLong(), count * 512);
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), QStringLiteral("-n"),
                                                        QString::number(count * 512), QStringLiteral("-i"),
                                                        QStringLiteral("0:%1").arg(kVolumeStart * 512), image,
                                                        ImagingSource()}),
              0);

    tagDriveInfo* record = ReplaceDriveListByImage(image, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->llSectorCount, count);
    EXPECT_EQ(record->dwId, 1u);
    EXPECT_EQ(pDriveListStart, record);
    FreeDriveList();
}

TEST_F(CopyThread, DestinationsThatCannotTakeTheImageFail)
{
    // A folder that does not exist: nothing is created, nothing is called success.
    const QString nowhere = Image(QStringLiteral("missing/x.dmg"));
    QMap<QString, int> results = CopyImage(nowhere, 0, 1000);
    EXPECT_EQ(results.value("failed"), 1);
    EXPECT_EQ(results.value("success"), 0);
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    // The source file itself is never opened for writing.
    const QByteArray hash = Sha256Of(ImagingSource());
    results = CopyImage(ImagingSource(), 0, 1000);
    EXPECT_EQ(results.value("failed"), 1);
    EXPECT_EQ(Sha256Of(ImagingSource()), hash);
}

// A source of which no sector can be read (every sector failing, or a disk
// gone before the copy began) gives an image of zeros alone: a failure, never
// a success; one readable sector among unreadable ones is still a copy.
TEST_F(CopyThread, ASourceOfWhichNothingCanBeReadIsAFailure)
{
    QVector<long long> all;
    for (long long sector = 0; sector < 1000; ++sector)
        all << sector;
    struct Case { const char* what; QVector<long long> bad; bool gone; const char* result; };
    const Case cases[] = {
        {"every sector unreadable", all, false, "failed"},
        {"the disk gone", {}, true, "failed"},
        {"one sector readable", all.mid(1), false, "success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagDriveInfo source = SourceDiskRecord();
        if (c.gone)
            source.dwDevicePathLength = PutUtf16(source.wszDevicePath, 64, m_tree.Path(QStringLiteral("gone.img")));
        pApp.m_pCurrentDrive = &source;
        SetUnreadableSectors(ImagingSource(), c.bad);
        const QMap<QString, int> results = CopyImage(Image(QStringLiteral("zeros.dmg")), 0, 1000);
        SetUnreadableSectors(QString(), {});
        pApp.m_pCurrentDrive = &m_source;
        EXPECT_EQ(results.value(QLatin1String(c.result)), 1);
        EXPECT_EQ(results.value("success") + results.value("failed") + results.value("abort"), 1);
    }
}

TEST_F(CopyThread, FullDestinationIsReportedAndLeavesNoBrokenImage)
{
    // The file-size limit stands for a full disk: writes past it fail.
    const long long step = (81920 + 6694) / 6695 * 512;
    struct Case { rlim_t limit; bool kept; };
    const Case cases[] = {{1024 * 1024 + 100, true}, {static_cast<rlim_t>(step * 100), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const QString image = Image(QStringLiteral("full-%1.dmg").arg(c.limit));
        QMap<QString, int> results;
        {
            const FileSizeLimit full(c.limit);
            results = CopyImage(image, kVolumeStart, kVolumeEnd);
        }
        EXPECT_EQ(results.value("full"), 1);
        EXPECT_EQ(results.value("failed"), 1);
        EXPECT_EQ(results.value("success"), 0);
        EXPECT_EQ(QFileInfo::exists(image), c.kept);
        if (c.kept) {
            const QMap<QString, QString> trailer = TrailerByScript(image);
            EXPECT_EQ(trailer.value("body").toLongLong(), trailer.value("count").toLongLong() * 512);
            EXPECT_GT(trailer.value("count").toLongLong(), 0);
            ImageTrailerFacts facts;
            EXPECT_EQ(ReadImageTrailer(image, 16, &facts), TrailerCheck::Accepted);
        }
    }
}
