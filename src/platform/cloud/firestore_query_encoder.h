#pragma once

#include "platform/cloud/firestore_names.h"
#include "platform/document_store/query.h"

#include <QJsonObject>

#include <optional>

namespace ravelin::platform {

// The body of a run-query call for a checked query: {"structuredQuery": …} over the
// query's collection, sent to the collection's parent (FirestoreNames::
// parentOfCollection) + ":runQuery". A comparison with null or NaN becomes the
// matching unary filter, as the database takes no other form of it; the document id
// is compared as a reference to the document. `limit` replaces the query's own
// (a listener reads a little past it while this device has writes pending).
QJsonObject encodeQuery(const Query& query, const FirestoreNames& names, std::optional<int> limit);

} // namespace ravelin::platform
