#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace ravelin::ui {

// Small square images fetched by address (`loadRemoteImage`: decoded and scaled off
// the UI thread) and kept by address, so a view rebuilt from scratch shows them at
// once. An address that fails to load stays failed for the object's life.
class RemoteThumbnails : public QObject {
    Q_OBJECT
public:
    RemoteThumbnails(QNetworkAccessManager* network, int side, QObject* parent = nullptr);

    // The image once loaded; otherwise none, and its load starts unless it failed.
    std::optional<QPixmap> get(const QString& url);

signals:
    void loaded(const QString& url);

private:
    void fetch(const QString& url);

    QNetworkAccessManager* network_;
    int side_;
    QHash<QString, QPixmap> images_;
    QSet<QString> pending_;
    QSet<QString> failed_;
};

} // namespace ravelin::ui
