/*
 * Prepares the process, builds the application object, then hands over to a detached startup task
 * that runs alongside the event loop. The order matters: the process-wide settings are made before
 * the application object, and the arguments are read after it. An unusable profile ends the
 * process with 2, a refused startup with 1.
 */
#include "app/device_profile.h"
#include "app/error_handlers.h"
#include "app/guarded_application.h"
#include "app/media_backend.h"
#include "app/startup.h"
#include <build_info.h>
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/heap_reuse.h"
#include "platform/local_time_zone.h"

#include <QLocale>

#include <cstdio>

int main(int argc, char** argv)
{
    ravelin::platform::keepLocalTimeZoneLoaded();
    ravelin::platform::keepFreedHeapForReuse();
    ravelin::app::chooseMediaBackend();
    ravelin::app::GuardedApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ravelin::build::kAppName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ravelin::build::kVersion));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));

    std::optional<QString> profile;
    try {
        // The event loop is not running yet, so a bad profile is reported on stderr and ends the
        // process by a plain return, before any startup work begins.
        profile = ravelin::app::deviceProfileFrom(QCoreApplication::arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(ravelin::errorMessage(e)));
        return 2;
    }
    ravelin::app::Startup startup(
        ravelin::app::StartupOptions::forThisUser(profile), ravelin::app::StartupHooks::forThisProgram());
    // Queued, so that a refusal reported before the event loop runs still ends it.
    QObject::connect(&startup, &ravelin::app::Startup::refused, &application, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    // The task works on startup, a local of main, which stays alive until exec() returns.
    ravelin::platform::startDetached(startup.run(), QStringLiteral("startup"));
    return application.exec();
}
