/*
 * Gathers date, camera and size pieces and joins them into one name string, which the appenders
 * change in place. Make has to be captured before model, because the make replaces the camera text
 * while the model is added to it. Size and sector look at whether the string is still empty, so
 * the order in Join decides the separators.
 */
#include "recovery/carving/CarvedNameText.h"

namespace CarvedNameText {

namespace {
constexpr int kCameraBytes = 127;
constexpr uint32_t kMaxDimension = 9999;
}

QByteArray UpToNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

void AppendDate(QString& name, const QByteArray& date)
{
    name += QLatin1Char('(') + QString::fromUtf8(UpToNul(date)) + QLatin1Char(')');
    // A date of "2009:05:01 10:20:30" ends up as "(2009-05-01 10-20-30)".
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
}

void AppendSize(QString& name, uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return;
    if (!name.isEmpty())
        name += QLatin1Char('-');
    name += QString::number(width) + QLatin1Char('x') + QString::number(height);
}

void AppendSector(QString& name, long long startSector)
{
    if (!name.isEmpty())
        name += QLatin1Char('-') + QString::number(startSector);
}

void CameraPieces::CaptureMake(const unsigned char* value, uint32_t count)
{
    // Testing for zero first keeps count - 1 from wrapping. "Canon" with its NUL has a count of 6
    // and is stored as five letters and a blank.
    if (count == 0 || count - 1 > kCameraBytes)
        return;
    m_camera = QByteArray(reinterpret_cast<const char*>(value), static_cast<int>(count - 1)) + ' ';
}

void CameraPieces::CaptureModel(const unsigned char* value, uint32_t count)
{
    // The sum is formed in 64 bits, so a huge count cannot wrap below the limit. A refused model
    // leaves the make in place.
    if (static_cast<uint64_t>(m_camera.size()) + count > kCameraBytes)
        return;
    m_camera += QByteArray(reinterpret_cast<const char*>(value), static_cast<int>(count));
}

void CameraPieces::Join(QString& name, long long startSector, bool latin1Camera) const
{
    if (!m_date.isEmpty())
        AppendDate(name, m_date);
    if (!m_camera.isEmpty())
        name += latin1Camera ? QString::fromLatin1(UpToNul(m_camera)) : QString::fromUtf8(UpToNul(m_camera));
    AppendSize(name, m_width, m_height);
    AppendSector(name, startSector);
}

QString Sanitised(const QString& text)
{
    QString safe;
    safe.reserve(qMin(text.size(), kMaxUnits));
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            safe += QLatin1Char('-');
        else if (c.isPrint() && !c.isSurrogate())
            safe += c;
    }
    // Leading dots are stripped after the filter, since dropping a control character can bring a
    // dot to the front.
    int lead = 0;
    while (lead < safe.size() && (safe[lead] == QLatin1Char('.') || safe[lead].isSpace()))
        ++lead;
    safe.remove(0, lead);
    safe.truncate(kMaxUnits);
    return safe;
}

} // namespace CarvedNameText
