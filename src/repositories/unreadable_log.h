#pragma once

#include "repositories/record_reads.h"

#include <QList>
#include <QSet>
#include <QString>

namespace ravelin::repository {

// Names the documents a list leaves out in the crash log, each once for each reason it
// cannot be read, however many of the list's answers leave it out again.
class UnreadableLog {
public:
    // `line` is the crash log's line, the document's id as %1 and the reason as %2.
    explicit UnreadableLog(QString line) : line_(std::move(line)) {}

    void report(const QList<UnreadableDocument>& unreadable);

private:
    QString line_;
    // By id and reason.
    QSet<QString> reported_;
};

} // namespace ravelin::repository
