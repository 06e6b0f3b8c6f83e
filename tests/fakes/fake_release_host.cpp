/*
 * Serves published replies over TLS by object path. objectOf() turns the raw request target into
 * that path; handle() uses it to find the reply and requestedObjects() to list what was asked for.
 */
#include "fakes/fake_release_host.h"

namespace ravelin::fakes {

FakeReleaseHost::FakeReleaseHost(QString bucket, const QSslConfiguration& tls, QObject* parent)
    : QObject(parent),
      bucket_(std::move(bucket)),
      server_([this](const ReceivedRequest& request) { return handle(request); }, this, 0, tls)
{
}

std::optional<QString> FakeReleaseHost::objectOf(const QByteArray& target, const QString& bucket)
{
    const QByteArray prefix = "/v0/b/" + bucket.toUtf8() + "/o/";
    const qsizetype query = target.indexOf('?');
    // The query must be exactly "alt=media"; a further parameter makes it another address.
    if (!target.startsWith(prefix) || query < 0 || target.mid(query + 1) != "alt=media")
        return std::nullopt;
    const QByteArray encoded = target.mid(prefix.size(), query - prefix.size());
    // The object path is one component: a "/" sent unencoded is another address.
    if (encoded.contains('/'))
        return std::nullopt;
    // Decoding comes after the check for "/", so "app%2Fa.json" becomes "app/a.json", the form
    // publish() is given.
    return QUrl::fromPercentEncoding(encoded);
}

ScriptedReply FakeReleaseHost::handle(const ReceivedRequest& request) const
{
    const std::optional<QString> object = objectOf(request.target, bucket_);
    if (request.method != "GET" || !object || !objects_.contains(*object))
        return ScriptedReply::json(404, R"({"error":{"code":404,"message":"Not Found."}})");
    return objects_.value(*object);
}

QStringList FakeReleaseHost::requestedObjects() const
{
    QStringList objects;
    // A target that does not fit the address form is listed raw, so a wrong address shows up in
    // the list.
    for (const ReceivedRequest& request : server_.received())
        objects << objectOf(request.target, bucket_).value_or(QString::fromLatin1(request.target));
    return objects;
}

} // namespace ravelin::fakes
