#pragma once

#include <QString>

namespace ravelin {

// True for a shop's own online-store host, "<name>.myshopify.com" in lower case with
// no scheme, port or path. Only such a host may receive the access token or the
// custom app's client secret.
bool isShopDomain(const QString& host);
// Fails, naming the host, unless it is a shop's own address: nothing secret is sent
// to any other.
void requireShopDomain(const QString& host);

} // namespace ravelin
