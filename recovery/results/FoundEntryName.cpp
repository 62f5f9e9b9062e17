/*
 * Measures and copies entry names, holding each result to kMaxUnits units. The Text functions also
 * cut at the first zero unit, whereas NewBlock goes by the string's size.
 */
#include "recovery/results/FoundEntryName.h"

#include <cstdlib>
#include <cstring>

int GetUnicodeFileNameLen(const QChar* name)
{
    if (!name)
        return 0;
    int length = 0;
    // The limit is tested before the unit is read, so an unterminated name is not read beyond
    // kMaxUnits.
    while (length < FoundEntryName::kMaxUnits && !name[length].isNull())
        ++length;
    return length;
}

namespace FoundEntryName {

QString Text(const QChar* name, unsigned long long id, bool idWhenEmpty)
{
    const int length = GetUnicodeFileNameLen(name);
    if (length == 0)
        return idWhenEmpty ? QString::number(id) : QString();
    return QString(name, length);
}

QString Text(const QString& name)
{
    const int length = GetUnicodeFileNameLen(name.constData());
    if (length == 0)
        return QString();
    return length == name.size() ? name : name.left(length);
}

char16_t* NewBlock(const QString& text)
{
    const int length = qMin(text.size(), kMaxUnits);
    // The spare zeroed unit terminates the copy; the block is released with std::free.
    auto* block = static_cast<char16_t*>(std::calloc(static_cast<size_t>(length) + 1, sizeof(char16_t)));
    if (block)
        std::memcpy(block, text.utf16(), static_cast<size_t>(length) * sizeof(char16_t));
    return block;
}

}  // namespace FoundEntryName
