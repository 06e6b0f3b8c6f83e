#pragma once

#include "platform/secure_store.h"

#include <QMap>
#include <QStringList>

#include <memory>

class QMutex;

namespace ravelin::platform {

// Secrets in one file that only this account may read or write (mode 0600), for a
// session where no secret service answers: the usual fallback of desktop and
// command-line tools on such machines. Every change rewrites the file whole and
// atomically, on the thread pool, one change at a time. Besides the values it keeps
// the keys removed, so that a credential store reached later forgets them too. A file
// that cannot be parsed is set aside beside itself ("<file>.corrupt-<stamp>") and the
// store starts empty. Values are never written anywhere else, nor logged.
class FileSecureStore : public SecureStore {
public:
    // "secrets.json" in the application-support folder; empty when there is none.
    static QString defaultFilePath();

    explicit FileSecureStore(QString filePath);
    ~FileSecureStore() override;

    const QString& filePath() const { return filePath_; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    struct Contents {
        QMap<QString, QString> values;
        QStringList removed;

        bool isEmpty() const { return values.isEmpty() && removed.isEmpty(); }
    };

    // Everything the file holds, to be moved elsewhere.
    QCoro::Task<Contents> contents();
    // Deletes the file.
    QCoro::Task<> clear();

private:
    QString filePath_;
    std::shared_ptr<QMutex> mutex_;
};

} // namespace ravelin::platform
