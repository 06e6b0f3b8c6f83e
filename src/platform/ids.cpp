#include "platform/ids.h"

#include <QCryptographicHash>
#include <QUuid>

namespace ravelin::platform {

namespace {
// A function-local constant, so that ids made while other files' statics are being
// set up already see it.
const QUuid& urlNamespace()
{
    static const QUuid ns(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return ns;
}
} // namespace

QString uuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString uuidV5(const QString& key) { return QUuid::createUuidV5(urlNamespace(), key).toString(QUuid::WithoutBraces); }

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace ravelin::platform
