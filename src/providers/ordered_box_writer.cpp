/*
 * Runs box writes on a pool of one thread, which is what keeps them in the order asked. Each write
 * passes through attempt, which turns an exception into a message: run logs it, applied throws it
 * as a BoxError, and queued leaves it in the future for the caller.
 */
#include "providers/ordered_box_writer.h"

#include "platform/crash_log.h"

#include <QDateTime>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace ravelin {

OrderedBoxWriter::OrderedBoxWriter(QString source) : source_(std::move(source)) { writer_.setMaxThreadCount(1); }

// Writes still queued get their turn before the object goes.
OrderedBoxWriter::~OrderedBoxWriter() { writer_.waitForDone(); }

void OrderedBoxWriter::apply(platform::Box box, platform::BoxBatch batch)
{
    run([box = std::move(box), batch = std::move(batch)]() mutable { box.apply(batch); });
}

QCoro::Task<> OrderedBoxWriter::applied(platform::Box box, platform::BoxBatch batch)
{
    // Named before the wait: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<void()> write = [box = std::move(box), batch = std::move(batch)]() mutable { box.apply(batch); };
    // The write takes its place in the queue when applied is called, not when its task is awaited,
    // because the task starts at once.
    QFuture<QString> written = attempt(std::move(write));
    const QString failure = co_await written;
    if (!failure.isEmpty())
        throw platform::BoxError(failure);
}

QFuture<QString> OrderedBoxWriter::queued(platform::Box box, std::function<platform::BoxBatch()> make)
{
    // The batch is made inside attempt, so a failure to make it is reported like a failed write.
    return attempt([box = std::move(box), make = std::move(make)]() mutable { box.apply(make()); });
}

void OrderedBoxWriter::setAside(platform::Box box, QString key, QVariant value)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    run([box = std::move(box), base = key + QStringLiteral(".corrupt-") + stamp, value = std::move(value)]() mutable {
        // The free name is looked for on the writer's thread, where copies asked for earlier have
        // had their turn: with the base name and its "-2" taken, this one gets "-3".
        QString name = base;
        for (int n = 2; box.contains(name); ++n)
            name = base + u'-' + QString::number(n);
        box.put(name, value);
    });
}

void OrderedBoxWriter::waitForDone() { writer_.waitForDone(); }

QFuture<QString> OrderedBoxWriter::attempt(std::function<void()> write)
{
    return QtConcurrent::run(&writer_, [write = std::move(write)] {
        try {
            write();
            return QString();
        } catch (...) {
            return errorMessage(std::current_exception());
        }
    });
}

void OrderedBoxWriter::run(std::function<void()> write)
{
    // The check runs on this object's thread, not on the writer's.
    attempt(std::move(write)).then(this, [source = source_](const QString& failure) {
        if (!failure.isEmpty())
            platform::CrashLog::record(failure, QString(), source);
    });
}

} // namespace ravelin
