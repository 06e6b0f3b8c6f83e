#include "design/material_icons.h"

#include <material_icon_table.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace ravelin {

namespace {

std::optional<char32_t> findCodePoint(const QByteArray& name)
{
    using material_icons::kCodePoints;
    using material_icons::NamedCodePoint;
    const auto* found = std::lower_bound(std::begin(kCodePoints), std::end(kCodePoints), name,
        [](const NamedCodePoint& entry, const QByteArray& key) { return std::strcmp(entry.name, key.constData()) < 0; });
    if (found == std::end(kCodePoints) || name != found->name)
        return std::nullopt;
    return found->codePoint;
}

} // namespace

char32_t materialCodePoint(const QString& name)
{
    const QByteArray key = name.toLatin1();
    if (const std::optional<char32_t> code = findCodePoint(key))
        return *code;
    for (const char* suffix : {"_outlined", "_outline"}) {
        if (key.endsWith(suffix)) {
            if (const std::optional<char32_t> code = findCodePoint(key.chopped(qsizetype(std::strlen(suffix)))))
                return *code;
        }
    }
    return *findCodePoint(QByteArrayLiteral("web"));
}

} // namespace ravelin
