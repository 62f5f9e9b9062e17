#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class SourceWindow;

// The end of the Ogg page at `page`: its header, its segment table and the
// segments the table counts (lacing bytes outside the window count 0).
uint64_t OggPageEnd(const SourceWindow& w, uint64_t page);

// Whether one of the streams whose first pages open the file (every
// stream's first page comes before any other page) is Theora or OGM video.
bool OggCarriesVideo(const SourceWindow& w);

// The title and encoder date of a Vorbis comment header written by the
// reference encoder, which Ogg files are named by.
class OggComments
{
public:
    // Reads the comment header when the first packet of the page at `page`
    // is one.
    void Read(const SourceWindow& w, uint64_t page);
    bool Taken() const { return !m_date.isEmpty() || m_titled; }
    // The title, then the date in parentheses; ':' becomes '-'.
    void Name(QString& name) const;

private:
    QByteArray m_date;
    QByteArray m_title;
    bool m_titled = false;
};
