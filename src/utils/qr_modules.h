#pragma once

#include <QList>
#include <QString>

namespace ravelin {

// How much of a QR code may be damaged and still read: L about 7 %, M about 15 %.
enum class QrErrorCorrection { low, medium };

// The modules of the text's QR code (UTF-8, the smallest version that holds it), row
// by row, true for dark; the quiet zone is the caller's. Fails with a message naming
// the text when it cannot be encoded (too long for any version).
QList<QList<bool>> qrModules(const QString& text, QrErrorCorrection level);

} // namespace ravelin
