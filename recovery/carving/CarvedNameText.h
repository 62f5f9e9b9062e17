#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The name text a detector builds for a carved file from what the file says
// about itself: "(date)camera-WIDTHxHEIGHT-startSector".
namespace CarvedNameText {

// Longest name text kept, in UTF-16 units: with "." and a type name it stays
// within the 255 units a file name may have.
constexpr int kMaxUnits = 200;

// Text of a byte run up to its first NUL.
QByteArray UpToNul(const QByteArray& bytes);

// "(" + date + ")", then every ':' of the whole name text becomes '-'.
void AppendDate(QString& name, const QByteArray& date);
// Width "x" height when both are 1 to 9999, with a "-" before it on a non-empty text.
void AppendSize(QString& name, uint32_t width, uint32_t height);
// "-" and the start sector, only on a non-empty text.
void AppendSector(QString& name, long long startSector);

// The camera-RAW pieces gathered from TIFF-style directory entries.
class CameraPieces
{
public:
    // Make (tag 0x010F): count - 1 bytes and a blank start the camera text again.
    void CaptureMake(const unsigned char* value, uint32_t count);
    // Model (tag 0x0110): count bytes appended while the text stays within 127 bytes.
    void CaptureModel(const unsigned char* value, uint32_t count);
    void SetDate(const QByteArray& date) { m_date = date; }
    void SetSize(uint32_t width, uint32_t height)
    {
        m_width = width;
        m_height = height;
    }
    const QByteArray& Camera() const { return m_camera; }

    const QByteArray& Date() const { return m_date; }
    void DropCamera() { m_camera.clear(); }

    // Appends the date, camera, size and sector pieces in that order; some
    // makers' camera texts are Latin-1 rather than UTF-8.
    void Join(QString& name, long long startSector, bool latin1Camera = false) const;

private:
    QByteArray m_date;
    QByteArray m_camera;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

// A name text made from file content made safe to become part of a file
// name: printable characters only, no path separators or ':' (each becomes
// '-'), no leading dot, at most kMaxUnits units.
QString Sanitised(const QString& text);

} // namespace CarvedNameText
