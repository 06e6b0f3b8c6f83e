#include "utils/qr_modules.h"

#include "platform/error.h"

#include <qrencode.h>

#include <memory>

namespace ravelin {

QList<QList<bool>> qrModules(const QString& text, QrErrorCorrection level)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, level == QrErrorCorrection::low ? QR_ECLEVEL_L : QR_ECLEVEL_M, QR_MODE_8, 1),
        &QRcode_free);
    if (!code)
        throw Error(QStringLiteral("Could not make a QR code of %1.").arg(text));
    QList<QList<bool>> modules(code->width, QList<bool>(code->width));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            modules[y][x] = code->data[y * code->width + x] & 1;
    return modules;
}

} // namespace ravelin
