#pragma once

#include "platform/box.h"

#include <QObject>
#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <functional>

#include <qcoro/qcorotask.h>

namespace ravelin {

// Writes to local boxes one after another on a thread of its own, in the order they
// were asked for, so an earlier write never lands over a later one and no caller
// waits for the disk. A failed write is recorded in the crash log under the source.
class OrderedBoxWriter : public QObject {
    Q_OBJECT
public:
    explicit OrderedBoxWriter(QString source);
    ~OrderedBoxWriter() override;

    void apply(platform::Box box, platform::BoxBatch batch);
    // The same, in the same order, for a caller that must know the batch is on disk
    // before it goes on: resumes once it is written, and throws BoxError when it fails.
    QCoro::Task<> applied(platform::Box box, platform::BoxBatch batch);
    // The same for a batch costly to make: it is made on the writer's thread, just before
    // it is written. The future gives the failure's message, empty when it was written.
    QFuture<QString> queued(platform::Box box, std::function<platform::BoxBatch()> make);
    // Keeps what a key holds under "<key>.corrupt-<yyyyMMddTHHmmss>" (then "-2", …),
    // after the writes already asked for and before any asked for later.
    void setAside(platform::Box box, QString key, QVariant value);
    // Waits until every write asked for so far is done.
    void waitForDone();

private:
    void run(std::function<void()> write);
    // Runs the write in turn; gives its failure's message, empty when it succeeded.
    QFuture<QString> attempt(std::function<void()> write);

    QString source_;
    QThreadPool writer_;
};

} // namespace ravelin
