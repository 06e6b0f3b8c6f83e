#include "utils/accounts/invite_code.h"

#include <QRandomGenerator>

namespace ravelin {

namespace {
// The largest multiple of 36 in a byte: draws at or above it are thrown away, so
// that every symbol is equally likely.
constexpr quint32 kAcceptBelow = 252;
} // namespace

QString generateInviteCode()
{
    QString code;
    QRandomGenerator* random = QRandomGenerator::system();
    while (code.size() < kInviteCodeLength) {
        const quint32 draw = random->generate() & 0xFFu;
        if (draw < kAcceptBelow)
            code.append(kInviteCodeAlphabet.at(draw % quint32(kInviteCodeAlphabet.size())));
    }
    return code;
}

bool isInviteCodeShape(const QString& code)
{
    if (code.size() != kInviteCodeLength)
        return false;
    for (const QChar c : code) {
        if (!kInviteCodeAlphabet.contains(c))
            return false;
    }
    return true;
}

} // namespace ravelin
