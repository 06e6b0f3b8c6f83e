#pragma once

#include <QString>

namespace ravelin {

// The online store's address as it is kept: a bare host name in lower case, with a
// typed scheme, path, trailing "/" and blanks removed, so that "https://x.myshopify.com/"
// and "x.myshopify.com" name the same shop (and give the same store id).
QString normaliseStoreUrl(const QString& typed);

} // namespace ravelin
