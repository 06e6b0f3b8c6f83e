// Time from process start to the first frame shown, for the application and for a
// bare Qt window with one label, measured in the same run.
//
// Run without arguments: the program starts itself several times in each mode and
// prints the figures. The child modes print the steady-clock time of their first frame.

#include "app/startup.h"
#include "platform/memory_secure_store.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

qint64 nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void reportAndQuit()
{
    std::printf("frame %lld\n", static_cast<long long>(nowMicros()));
    std::fflush(stdout);
    // exit() rather than quit(): quit() asks the windows to close, and the main
    // window asks the user first.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, reportAndQuit);
        }
        return false;
    }

private:
    bool seen_ = false;
};

int runBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Ravelin"));
    FirstPaint filter;
    label.installEventFilter(&filter);
    label.show();
    return app.exec();
}

int runApp(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ravelin"));
    // The parent gives each mode a home folder of its own, kept across runs, so the
    // runs after the first measure a restart of an installed application.
    ravelin::app::StartupOptions options = ravelin::app::StartupOptions::forThisUser();
    options.secureStore = std::make_shared<ravelin::platform::MemorySecureStore>();
    ravelin::app::Startup startup(options);
    QObject::connect(&startup, &ravelin::app::Startup::firstFrameShown, &app, reportAndQuit);
    auto task = startup.run();
    return app.exec();
}

double measure(const QString& mode, const QTemporaryDir& home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    child.setProcessEnvironment(env);
    const qint64 start = nowMicros();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    if (!child.waitForFinished(30000))
        return -1;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("frame "))
            return (line.mid(6).toLongLong() - start) / 1000.0;
    }
    return -1;
}

struct Figures {
    double min, median, max;
};

Figures summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "bare")
        return runBare(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "app")
        return runApp(argc, argv);

    QCoreApplication app(argc, argv);
    constexpr int kRuns = 7;
    QTemporaryDir bareHome;
    QTemporaryDir appHome;
    const double firstStart = measure(QStringLiteral("app"), appHome);
    std::vector<double> bare, full;
    for (int i = 0; i < kRuns; ++i) {
        bare.push_back(measure(QStringLiteral("bare"), bareHome));
        full.push_back(measure(QStringLiteral("app"), appHome));
    }
    if (firstStart < 0 || std::any_of(bare.begin(), bare.end(), [](double v) { return v < 0; })
        || std::any_of(full.begin(), full.end(), [](double v) { return v < 0; })) {
        std::fprintf(stderr, "a child did not report its first frame\n");
        return 1;
    }
    const Figures b = summarise(bare);
    const Figures a = summarise(full);
    std::printf("process start to first frame, offscreen, %d runs each (ms: min / median / max)\n", kRuns);
    std::printf("  bare Qt window with one label: %7.1f / %7.1f / %7.1f\n", b.min, b.median, b.max);
    std::printf("  Ravelin, restart:              %7.1f / %7.1f / %7.1f\n", a.min, a.median, a.max);
    std::printf("  Ravelin, first start (creates its twenty boxes): %.1f\n", firstStart);
    std::printf("  ratio of medians: %.2f (goal: at most 3)\n", a.median / b.median);
    return 0;
}
