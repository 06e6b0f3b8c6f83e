#include "platform/ids.h"

#include <QCryptographicHash>
#include <QUuid>

namespace ravelin::platform {

namespace {
const QUuid kUrlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
}

QString uuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString uuidV5(const QString& key) { return QUuid::createUuidV5(kUrlNamespace, key).toString(QUuid::WithoutBraces); }

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace ravelin::platform
