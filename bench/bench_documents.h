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

// Documents by path, as a bench writes them before it measures.
using Documents = QList<std::pair<QString, QVariantMap>>;

// Writes every document whole, as many to a batch as one holds, one batch after another.
inline void writeAll(ravelin::platform::DocumentStore& store, const Documents& documents)
{
    using ravelin::platform::WriteBatch;
    for (qsizetype at = 0; at < documents.size(); at += WriteBatch::kMaxWrites) {
        WriteBatch batch;
        for (qsizetype i = at; i < std::min<qsizetype>(at + WriteBatch::kMaxWrites, documents.size()); ++i)
            batch.set(documents[i].first, documents[i].second);
        ravelin::test::await(store.commit(std::move(batch)), 120'000);
    }
}

} // namespace bench
