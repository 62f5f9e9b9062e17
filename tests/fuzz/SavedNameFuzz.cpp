// Names read from a disk on their way to the destination and to the HTML
// file list: whatever the bytes, the saved name is one harmless path
// component, and the script string decodes back to the text it came from.

#include "recovery/saving/HtmlFileList.h"
#include "recovery/saving/SafeName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), static_cast<int>(size / 2));
    const QString safe = SafeName(name);
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..") || safe.contains(QLatin1Char('/'))
        || safe.contains(QChar(0)) || safe.toUtf8().size() > kMaxSavedNameBytes)
        std::abort();
    // Every unit of a saved name has a UTF-8 form: no surrogate without its partner.
    for (int i = 0; i < safe.size(); ++i) {
        if (safe.at(i).isHighSurrogate() && i + 1 < safe.size() && safe.at(i + 1).isLowSurrogate())
            ++i;
        else if (safe.at(i).isSurrogate())
            std::abort();
    }

    const QByteArray literal = HtmlFileList::ScriptString(name);
    if (literal.contains('<') || literal.contains('\n'))
        std::abort();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + literal + "]", &error);
    if (error.error != QJsonParseError::NoError)
        std::abort();
    // Unpaired surrogates cannot travel as UTF-8; everything else must.
    if (doc.array().at(0).toString() != name && QString::fromUtf8(name.toUtf8()) == name)
        std::abort();
    return 0;
}
