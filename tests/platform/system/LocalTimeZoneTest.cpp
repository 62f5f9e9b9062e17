// The system zone named at start-up: local times stay what the system zone
// gives, and a zone the user chose is left alone.
#include "platform/system/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <vector>

namespace {

// Offsets from UTC of a winter and a summer moment in three years, and the
// program's zone name.
struct LocalFacts
{
    std::vector<int> offsets;
    QByteArray zone;

    bool operator==(const LocalFacts& other) const { return offsets == other.offsets && zone == other.zone; }
};

LocalFacts Observe()
{
    LocalFacts facts;
    for (int year : {1995, 2012, 2026})
        for (int month : {1, 7})
            facts.offsets.push_back(QDateTime(QDate(year, month, 15), QTime(12, 0), Qt::UTC).toLocalTime().offsetFromUtc());
    facts.zone = QTimeZone::systemTimeZoneId();
    return facts;
}

// Puts TZ back as the test found it.
class TzRestore
{
public:
    TzRestore() : m_set(qEnvironmentVariableIsSet("TZ")), m_value(qgetenv("TZ")) {}
    ~TzRestore()
    {
        if (m_set)
            qputenv("TZ", m_value);
        else
            qunsetenv("TZ");
    }

private:
    bool m_set;
    QByteArray m_value;
};

}  // namespace

TEST(LocalTimeZone, NamingTheSystemZoneKeepsEveryLocalTime)
{
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "no system zone file";
    const TzRestore restore;
    qunsetenv("TZ");
    const LocalFacts before = Observe();
    PinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_TRUE(Observe() == before);
}

TEST(LocalTimeZone, AZoneTheUserChoseStays)
{
    const TzRestore restore;
    for (const QByteArray& chosen : {QByteArray("Asia/Tokyo"), QByteArray(":Europe/Berlin"), QByteArray("")}) {
        qputenv("TZ", chosen);
        PinLocalTimeZone();
        EXPECT_EQ(qgetenv("TZ"), chosen);
    }
}
