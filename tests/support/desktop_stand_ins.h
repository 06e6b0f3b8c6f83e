#pragma once

#include "platform/desktop_launcher.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace ravelin::test {

// Records what would have been handed to the desktop, and answers as told.
class RecordingLauncher : public platform::DesktopLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        programs.append(program);
        argumentLists.append(arguments);
        return succeed;
    }
    bool openUrl(const QUrl& url) override
    {
        urls.append(url);
        return succeed;
    }

    bool succeed = true;
    QStringList programs;
    QList<QStringList> argumentLists;
    QList<QUrl> urls;
};

// Sets PATH to one folder, holding a stand-in "xdg-email" when asked, for its lifetime.
class SearchPath {
public:
    explicit SearchPath(bool withMailer);
    ~SearchPath();

    QString mailerPath() const { return dir_.filePath(QStringLiteral("xdg-email")); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

} // namespace ravelin::test
