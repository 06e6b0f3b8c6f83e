// Time from process start to the first frame shown, for the application and for a
// bare Qt window with one label, measured in the same run.
//
// Run without arguments: the program starts itself several times in each mode and
// prints the figures. The child modes print the steady-clock time of their first frame.

#include "app/startup.h"
#include "first_frame.h"
#include "platform/memory_secure_store.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int runApp(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ravelin"));
    // The parent gives each mode a home folder of its own, kept across runs, so the
    // runs after the first measure a restart of an installed application.
    ravelin::app::StartupOptions options = ravelin::app::StartupOptions::forThisUser();
    options.secureStore = std::make_shared<ravelin::platform::MemorySecureStore>();
    ravelin::app::Startup startup(options);
    QObject::connect(&startup, &ravelin::app::Startup::firstFrameShown, &app, [] {
        bench::report("frame");
        // exit() rather than quit(): quit() asks the windows to close, and the main
        // window asks the user first.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    auto task = startup.run();
    return app.exec();
}

double measure(const QString& mode, const QTemporaryDir& home)
{
    return bench::runChild({mode}, home, 30000).value(QStringLiteral("frame"), -1);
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
        return bench::runBareWindow(argc, argv);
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
