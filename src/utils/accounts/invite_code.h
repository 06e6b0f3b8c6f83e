#pragma once

#include <QString>

namespace ravelin {

// The 36 symbols of an invite code.
inline const QString kInviteCodeAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
constexpr int kInviteCodeLength = 6;

// Six symbols, each drawn uniformly and independently by the system's
// cryptographically secure generator.
QString generateInviteCode();

// Whether the text could be an issued code: six symbols of the alphabet.
bool isInviteCodeShape(const QString& code);

} // namespace ravelin
