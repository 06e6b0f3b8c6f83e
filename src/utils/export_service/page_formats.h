#pragma once

#include <QMarginsF>
#include <QSizeF>

namespace ravelin {

// A page format of the documents, in PDF points (72 to the inch). An unbounded page
// (height 0) is exactly as tall as its content, so its document is one page.
struct PageFormat {
    QSizeF size;
    QMarginsF margins;

    constexpr bool unbounded() const { return size.height() == 0; }
};

namespace pageFormats {

inline constexpr double kTwoCentimetres = 56.69;

inline constexpr PageFormat a4Portrait{{595.28, 841.89}, {kTwoCentimetres, kTwoCentimetres, kTwoCentimetres, kTwoCentimetres}};
inline constexpr PageFormat a4Landscape{{841.89, 595.28}, {kTwoCentimetres, kTwoCentimetres, kTwoCentimetres, kTwoCentimetres}};
inline constexpr PageFormat a5Portrait{{419.53, 595.28}, {kTwoCentimetres, kTwoCentimetres, kTwoCentimetres, kTwoCentimetres}};
// The receipt printer's 80 mm roll; documents on it set their own margins.
inline constexpr PageFormat roll80mm{{226.77, 0}, {14.17, 14.17, 14.17, 14.17}};

} // namespace pageFormats

} // namespace ravelin
