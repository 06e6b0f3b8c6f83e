#include "providers/ordered_box_writer.h"

#include "platform/crash_log.h"

#include <QDateTime>
#include <QtConcurrent>

namespace ravelin {

OrderedBoxWriter::OrderedBoxWriter(QString source) : source_(std::move(source)) { writer_.setMaxThreadCount(1); }

OrderedBoxWriter::~OrderedBoxWriter() { writer_.waitForDone(); }

void OrderedBoxWriter::apply(platform::Box box, platform::BoxBatch batch)
{
    run([box = std::move(box), batch = std::move(batch)]() mutable { box.apply(batch); });
}

void OrderedBoxWriter::setAside(platform::Box box, QString key, QVariant value)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    run([box = std::move(box), base = key + QStringLiteral(".corrupt-") + stamp, value = std::move(value)]() mutable {
        QString name = base;
        for (int n = 2; box.contains(name); ++n)
            name = base + u'-' + QString::number(n);
        box.put(name, value);
    });
}

void OrderedBoxWriter::waitForDone() { writer_.waitForDone(); }

void OrderedBoxWriter::run(std::function<void()> write)
{
    auto attempt = [write = std::move(write)] {
        try {
            write();
            return QString();
        } catch (...) {
            return errorMessage(std::current_exception());
        }
    };
    QtConcurrent::run(&writer_, std::move(attempt)).then(this, [source = source_](const QString& failure) {
        if (!failure.isEmpty())
            platform::CrashLog::record(failure, QString(), source);
    });
}

} // namespace ravelin
