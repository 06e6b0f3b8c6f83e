#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ravelin {

// The address of an order website as typed ("https://" put in front when it does not
// start with "http"); none unless it is an http or https address with a host, so a
// shared record cannot make this device open a program or a local file.
std::optional<QUrl> orderWebsiteUrl(const QString& typed);

// The local file of a price list; none unless the path names an existing local file
// ending .pdf, .xlsx, .xls or .csv (never a share path or an address), as the path
// comes from a record other devices write.
std::optional<QUrl> priceListFileUrl(const QString& path);

} // namespace ravelin
