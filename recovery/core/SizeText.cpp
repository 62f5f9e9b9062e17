#include "recovery/core/GlobalApp.h"

#include <cmath>

namespace {

constexpr long long kKB = 1024;
constexpr long long kMB = kKB * 1024;
constexpr long long kGB = kMB * 1024;
constexpr long long kTB = kGB * 1024;

struct SizeUnit
{
    double value;
    const char* unit;
};

SizeUnit ChooseUnit(long long bytes)
{
    const double n = static_cast<double>(bytes);
    if (bytes >= kTB)
        return {n / kTB, " TB"};
    if (bytes >= kGB)
        return {n / kGB, " GB"};
    if (bytes >= kMB)
        return {n / kMB, " MB"};
    return {n / kKB, " KB"};
}

// Two decimals at most, rounded to the nearest hundredth, trailing zeros
// dropped, so the number always stands one blank from its unit. A size that is
// not zero never shows as zero: below half a hundredth it shows the smallest
// figure the two decimals can say.
QString SizeNumber(long long bytes, double value)
{
    double hundredths = std::round(value * 100.0);
    if (hundredths == 0.0 && bytes > 0)
        hundredths = 1.0;
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

QString GlobalApp::GetSizeString(long long bytes)
{
    const SizeUnit size = ChooseUnit(bytes);
    return SizeNumber(bytes, size.value) + QObject::tr(size.unit);
}

QString GlobalApp::GetSizeString(long long bytes, unsigned long files, unsigned long folders)
{
    const SizeUnit size = ChooseUnit(bytes);
    const QString number = SizeNumber(bytes, size.value);
    return QObject::tr("Total ") + number + QObject::tr(size.unit) + QObject::tr(" in ")
           + QString::number(files) + QObject::tr(" files") + QObject::tr(" in ")
           + QString::number(folders) + QObject::tr(" folders");
}
