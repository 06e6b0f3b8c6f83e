#pragma once

#include <QString>

namespace ravelin {

// The text with every white-space character and "-" removed, in upper case.
QString normaliseAwrsUrn(const QString& text);

// Whether the text, normalised, is an AWRS reference: "X", a capital letter, "AW00000"
// and six digits.
bool isValidAwrsUrnFormat(const QString& text);

} // namespace ravelin
