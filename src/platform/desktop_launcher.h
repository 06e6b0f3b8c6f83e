#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ravelin::platform {

// Hands work to other programs of the desktop: starting a program on its own and
// opening an address in the user's default application. Each call tells whether the
// hand-over succeeded.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;

    // Starts the program with these arguments, passed as they are (no shell).
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    virtual bool openUrl(const QUrl& url) = 0;
};

// The real desktop: QProcess and QDesktopServices.
class SystemDesktopLauncher : public DesktopLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QUrl& url) override;
};

} // namespace ravelin::platform
