#include "first_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace bench {

qint64 nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void report(const char* what)
{
    std::printf("at %s %lld\n", what, static_cast<long long>(nowMicros()));
    std::fflush(stdout);
}

void reportValue(const char* what, double value)
{
    std::printf("%s %f\n", what, value);
    std::fflush(stdout);
}

void reportPeakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            reportValue("peak", line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0);
    }
}

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> then, QObject* parent) : QObject(parent), then_(std::move(then)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, then_);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

void onFirstPaint(QObject* widget, std::function<void()> then)
{
    widget->installEventFilter(new FirstPaint(std::move(then), widget));
}

int runBareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Ravelin"));
    onFirstPaint(&label, [] {
        report("frame");
        reportPeakResident();
        QCoreApplication::exit(0);
    });
    label.show();
    return app.exec();
}

QMap<QString, double> runChild(const QStringList& arguments, const QTemporaryDir& home, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = nowMicros();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QMap<QString, double> values;
    if (!child.waitForFinished(timeoutMs) || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        return values;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "at")
            values[QString::fromLatin1(parts[1])] = (parts[2].toDouble() - start) / 1000.0;
        else if (parts.size() == 2)
            values[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    return values;
}

} // namespace bench
