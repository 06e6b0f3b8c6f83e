#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <optional>

namespace ravelin {

// Pictures fetched from the web, kept on disk as the bytes the server sent so that a
// product's picture is fetched once, not at every start. One file per address, named by
// the address's SHA-256, so no address can name a path. When the folder grows past its
// limit the least recently used files are removed. Safe to use from several threads:
// each file is written whole (a reader sees the old file, the new one, or none).
class RemoteImageCache {
public:
    static constexpr qint64 kDefaultMostBytes = 256LL * 1024 * 1024;

    explicit RemoteImageCache(QString folder, qint64 mostBytes = kDefaultMostBytes);

    // The bytes kept for the address, or nothing. Reading marks the file as used.
    std::optional<QByteArray> read(const QUrl& url) const;
    // Keeps the bytes for the address; a failure to write is logged and costs only a
    // later fetch.
    void store(const QUrl& url, const QByteArray& bytes);
    // Forgets the address (its bytes could not be read as a picture).
    void remove(const QUrl& url);

    // Removes the least recently used files until the folder is within its limit; a
    // store does so every few stores.
    void trim();

    const QString& folder() const { return folder_; }

private:
    QString pathFor(const QUrl& url) const;

    QString folder_;
    qint64 mostBytes_;
    std::atomic<int> storesSinceTrim_{0};
};

} // namespace ravelin
