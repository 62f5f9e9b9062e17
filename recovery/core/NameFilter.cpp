/*
 * Passes or refuses a file name by its extension: Compare walks the list, asking CompareNow per
 * node until one matches.
 */
#include "recovery/core/GlobalApp.h"

#include "recovery/core/FileFilterNode.h"
#include "recovery/core/UnitText.h"

namespace {

constexpr int kMaxNameUnits = 255;

QString ExtensionOf(const QString& text)
{
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    // Text without a dot is kept whole, so entries "jpg" and "*.jpg" both match "a.JPG".
    return dot < 0 ? text : text.mid(dot + 1);
}

} // namespace

unsigned char GlobalApp::Compare(const char16_t* name, FileFilterNode* list, unsigned char mode)
{
    if (!list)
        return 1;
    int length = 0;
    while (name && length < kMaxNameUnits && name[length] != 0)
        ++length;
    const QString fileName = name ? UnitText(name, length) : QString();
    for (FileFilterNode* node = list; node; node = node->pNext) {
        const QString extension = QString::fromLatin1(node->pszExtension ? node->pszExtension : "");
        if (CompareNow(fileName, extension))
            return mode ? 0 : 1;
    }
    // No node matched: include mode (0) refuses with 0, exclude mode (1) passes with 1.
    return mode;
}

bool GlobalApp::CompareNow(QString name, QString extension)
{
    return ExtensionOf(name).compare(ExtensionOf(extension), Qt::CaseInsensitive) == 0;
}
