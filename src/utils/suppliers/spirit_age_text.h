#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// The age of a spirit named in the text ("12 Year Old", "Aged 12", "12yo", "12yrs",
// "12 Years"): each form in that order has every one of its places blanked, each form
// meeting the text as the forms before it left it; the age is the first place of the
// first form found. Letters are matched ignoring case (the long s standing for "s"),
// blanks are ASCII blanks, and words and their boundaries those of ASCII letters, digits
// and "_"; an age has one or two digits.
std::optional<int> takeSpiritAge(QString& name);

} // namespace ravelin
