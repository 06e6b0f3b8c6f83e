#pragma once

#include "platform/document_store/document_store.h"
#include "platform/document_store/write_batch.h"
#include "support/wait.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace bench {

// Writes the documents (path, fields) to the store in batches of the most one may hold,
// waiting for each.
inline void writeInBatches(
    ravelin::platform::DocumentStore& store, const QList<std::pair<QString, QVariantMap>>& documents)
{
    using ravelin::platform::WriteBatch;
    for (qsizetype at = 0; at < documents.size(); at += WriteBatch::kMaxWrites) {
        WriteBatch batch;
        for (qsizetype i = at; i < std::min(at + WriteBatch::kMaxWrites, documents.size()); ++i)
            batch.set(documents[i].first, documents[i].second);
        ravelin::test::await(store.commit(std::move(batch)), 120'000);
    }
}

} // namespace bench
