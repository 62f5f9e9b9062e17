#include "recovery/saving/SafeName.h"

namespace {

int Utf8Bytes(const QString& text)
{
    return text.toUtf8().size();
}

// Drops whole characters from the end until the text fits `bytes`.
QString CutToBytes(QString text, int bytes)
{
    while (!text.isEmpty() && Utf8Bytes(text) > bytes) {
        text.chop(1);
        if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// A surrogate unit without its partner (UTF-16 names of NTFS and exFAT can
// hold one) has no UTF-8 form and would be lost on the way to the file
// system: it becomes the replacement character followed by the unit's value
// in hex, so that names told apart by it alone stay apart and the same name
// is always saved the same way.
QString ReplaceLoneSurrogates(const QString& name)
{
    QString out;
    out.reserve(name.size() + 8);
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            out.append(c).append(name.at(++i));
        } else if (c.isSurrogate()) {
            out.append(QChar(QChar::ReplacementCharacter))
                .append(QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper());
        } else {
            out.append(c);
        }
    }
    return out;
}

}

QString SafeName(const QString& name)
{
    // Asked for every file saved, and most names are safe as they stand:
    // they are shared, and only one that needs a change is copied.
    QString safe = name;
    bool loneSurrogate = false;
    for (int i = 0; i < safe.size(); ++i) {
        const QChar c = safe.at(i);
        if (c == QLatin1Char('/') || c.isNull())
            safe[i] = QLatin1Char('_');
        else if (c.isHighSurrogate() && i + 1 < safe.size() && safe.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            loneSurrogate = true;
    }
    if (loneSurrogate)
        safe = ReplaceLoneSurrogates(safe);
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QString(qMax(1, safe.size()), QLatin1Char('_'));
    // A UTF-16 unit takes at most three UTF-8 bytes: most names fit without
    // being converted to tell.
    if (safe.size() * 3 <= kMaxSavedNameBytes || Utf8Bytes(safe) <= kMaxSavedNameBytes)
        return safe;

    // Keep a short extension, so that a cut name still opens with its program.
    const int dot = safe.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot > 0 && safe.size() - dot <= 16) ? safe.mid(dot) : QString();
    const QString stem = CutToBytes(safe.left(safe.size() - extension.size()),
                                    kMaxSavedNameBytes - Utf8Bytes(extension));
    return stem + extension;
}
