#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>

namespace ravelin {

// The SHA-1 digest of the bytes, worked with the processor's SHA instructions where it
// has them, else by QCryptographicHash. A ledger line's fingerprint is the hash of a key
// of a hundred bytes or so, made for every line of a statement: with the instructions
// the hash costs a third of the library's.
std::array<uchar, 20> sha1Digest(QByteArrayView bytes);

} // namespace ravelin
