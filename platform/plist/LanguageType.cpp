#include "platform/plist/LanguageType.h"

#include "platform/plist/PlistFormat.h"

#include <QFile>
#include <QSettings>

namespace {

const QString kLanguageKey = QStringLiteral("LanguageType");

} // namespace

int ReadLanguageType(const QString& plistPath)
{
    if (!QFile::exists(plistPath))
        return 0;
    const QSettings plist(plistPath, PlistFormat());
    return plist.value(kLanguageKey).toInt();
}

void WriteLanguageTypeWhereHeld(const QStringList& plists, int language)
{
    for (const QString& path : plists) {
        // A missing list is not created, and a list without the key keeps its content.
        if (path.isEmpty() || !QFile::exists(path))
            continue;
        QSettings plist(path, PlistFormat());
        if (plist.contains(kLanguageKey))
            plist.setValue(kLanguageKey, language);
    }
}
