#pragma once

#include <QString>

namespace ravelin {

// The font family of the bundled Material Icons font (filled style).
inline const QString kMaterialIconsFamily = QStringLiteral("MaterialIcons");

// The code point of a Material icon in the bundled font. The font has the filled
// style only: an "_outlined" or "_outline" name the font lacks takes its filled
// glyph; a name it does not know gives the generic page icon "web".
char32_t materialCodePoint(const QString& name);

} // namespace ravelin
