/*
 * Lets QSettings keep its values in XML property lists by registering a read and a write function
 * as a custom format. Reading walks the XML recursively and flattens nested dictionaries into
 * slash-separated keys; writing splits those keys again and rebuilds the nesting. One stream
 * object is passed down each recursion and also gathers the errors, which are checked once at the
 * end.
 */
#include "platform/plist/PlistFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QVariant ReadValue(QXmlStreamReader& xml);

QVariantList ReadArray(QXmlStreamReader& xml)
{
    QVariantList list;
    // Stops at the array's own end tag and also on a parse error, so broken XML gives a shortened
    // list here.
    while (xml.readNextStartElement())
        list.append(ReadValue(xml));
    return list;
}

// Reads the <dict> the reader stands in, storing keys under prefix.
void ReadDict(QXmlStreamReader& xml, const QString& prefix, QSettings::SettingsMap& map)
{
    QString key;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("key")) {
            key = xml.readElementText();
            continue;
        }
        // With prefix "a" and key "b" the path is "a/b". A dict found there passes that path on as
        // the prefix, so only its members are stored and an empty dict leaves no entry.
        const QString path = prefix.isEmpty() ? key : prefix + QLatin1Char('/') + key;
        if (xml.name() == QLatin1String("dict"))
            ReadDict(xml, path, map);
        else
            map.insert(path, ReadValue(xml));
    }
}

// Must consume the whole element, end tag included: the loops in ReadArray and ReadDict take the
// next start element for a sibling.
QVariant ReadValue(QXmlStreamReader& xml)
{
    const QStringRef name = xml.name();
    if (name == QLatin1String("string"))
        return xml.readElementText();
    // Text that is not a number, or does not fit 64 bits, reads as 0 without an error.
    if (name == QLatin1String("integer"))
        return xml.readElementText().trimmed().toLongLong();
    if (name == QLatin1String("real"))
        return xml.readElementText().trimmed().toDouble();
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        xml.skipCurrentElement();
        return value;
    }
    if (name == QLatin1String("date"))
        return QDateTime::fromString(xml.readElementText().trimmed(), Qt::ISODate);
    if (name == QLatin1String("data"))
        return QByteArray::fromBase64(xml.readElementText().toLatin1());
    if (name == QLatin1String("array"))
        return ReadArray(xml);
    if (name == QLatin1String("dict")) {
        // Reached for a dict inside an array. Its keys start from an empty prefix in a map of
        // their own, where deeper dicts are still flattened.
        QSettings::SettingsMap nested;
        ReadDict(xml, QString(), nested);
        return QVariant(nested);
    }
    xml.skipCurrentElement();
    return QVariant();
}

bool ReadPlist(QIODevice& device, QSettings::SettingsMap& map)
{
    QXmlStreamReader xml(&device);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist"))
        return false;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("dict"))
        return false;
    ReadDict(xml, QString(), map);
    // The loops above end quietly on malformed or cut-off XML, so this check is what turns it into
    // a failure; map may already hold the entries read before it.
    return !xml.hasError();
}

void WriteValue(QXmlStreamWriter& xml, const QVariant& value);

void WriteMap(QXmlStreamWriter& xml, const QSettings::SettingsMap& map)
{
    // Keys "a/b" are written as nested dictionaries; QMap keeps them sorted so
    // the members of one group are adjacent.
    QMap<QString, QSettings::SettingsMap> groups;
    QSettings::SettingsMap plain;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first slash splits: "a/b/c" goes into group "a" as "b/c", and the recursive
        // call then makes a dict "b" holding "c".
        const int slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            plain.insert(it.key(), it.value());
        else
            groups[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    xml.writeStartElement(QStringLiteral("dict"));
    for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
        xml.writeTextElement(QStringLiteral("key"), it.key());
        WriteValue(xml, it.value());
    }
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        xml.writeTextElement(QStringLiteral("key"), it.key());
        WriteMap(xml, it.value());
    }
    xml.writeEndElement();
}

void WriteValue(QXmlStreamWriter& xml, const QVariant& value)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        xml.writeTextElement(QStringLiteral("integer"), value.toString());
        return;
    case QMetaType::Double:
        // 17 significant digits bring any finite double back unchanged; 0.1 is written as
        // 0.10000000000000001.
        xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
        return;
    case QMetaType::QDateTime:
        // Converted to UTC first, so 14:30 at UTC+2 becomes 12:30:00Z; this format drops
        // milliseconds.
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
        return;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    case QMetaType::QVariantList:
    // A string list is written like any other array, so it reads back as a QVariantList of
    // strings.
    case QMetaType::QStringList:
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& item : value.toList())
            WriteValue(xml, item);
        xml.writeEndElement();
        return;
    case QMetaType::QVariantMap:
        WriteMap(xml, value.toMap());
        return;
    default:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        return;
    }
}

bool WritePlist(QIODevice& device, const QSettings::SettingsMap& map)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    // A negative indent means tabs, here one for each level.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    WriteMap(xml, map);
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError();
}

} // namespace

QSettings::Format PlistFormat()
{
    // The static registers the format once; each registration would take another of QSettings'
    // limited custom format slots.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("plist"), ReadPlist, WritePlist, Qt::CaseSensitive);
    return format;
}
