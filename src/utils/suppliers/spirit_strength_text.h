#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace ravelin {

// The strength of a spirit named in the text ("46%", "40 % vol", "43%ABV"): every place
// of \b(\d+(?:\.\d+)?)\s*%(?:\s*(?:abv|vol(?:\s*abv)?)\b)? blanked, the letters matched
// ignoring case, blanks ASCII blanks, words and their boundaries those of ASCII letters,
// digits and "_"; when `read`, the number of the first place, else none.
std::optional<double> takeSpiritStrength(QString& name, bool read);

// The number of ASCII digits with at most one point among them, as QString::toDouble
// reads it; none when there is no digit or it cannot be read.
std::optional<double> decimalOf(QStringView digits);

} // namespace ravelin
