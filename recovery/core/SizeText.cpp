#include "recovery/core/GlobalApp.h"

namespace {

constexpr long long kKB = 1024;
constexpr long long kMB = kKB * 1024;
constexpr long long kGB = kMB * 1024;
constexpr long long kTB = kGB * 1024;

struct SizeUnit
{
    double value;
    const char* unit;
    bool terabytes;
};

SizeUnit ChooseUnit(long long bytes)
{
    const double n = static_cast<double>(bytes);
    if (bytes >= kTB)
        return {n / kTB, " TB", true};
    if (bytes >= kGB)
        return {n / kGB, " GB", false};
    if (bytes >= kMB)
        return {n / kMB, " MB", false};
    return {n / kKB, " KB", false};
}

// Up to 8 significant digits, then cut (not rounded) two characters after the
// decimal point. The pattern's blank survives when fewer than two characters
// follow the point, which is why whole values stand two blanks from the unit.
QString CutNumber(double value, const QString& pattern)
{
    QString text = pattern.arg(value, 0, 'g', 8);
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.truncate(point + 3);
    return text;
}

} // namespace

QString GlobalApp::GetSizeString(long long bytes)
{
    const SizeUnit size = ChooseUnit(bytes);
    return CutNumber(size.value, QStringLiteral("%1 ")) + QObject::tr(size.unit);
}

QString GlobalApp::GetSizeString(long long bytes, unsigned long files, unsigned long folders)
{
    const SizeUnit size = ChooseUnit(bytes);
    const QString number = CutNumber(size.value, size.terabytes ? QStringLiteral("%1 ") : QStringLiteral("%1"));
    return QObject::tr("Total ") + number + QObject::tr(size.unit) + QObject::tr(" in ")
           + QString::number(files) + QObject::tr(" files") + QObject::tr(" in ")
           + QString::number(folders) + QObject::tr(" folders");
}
