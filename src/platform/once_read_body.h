#pragma once

#include <QByteArray>
#include <QIODevice>

namespace ravelin::platform {

// A request body that can be read through once. It rewinds freely until its last byte
// has been read, then refuses: the network layer, which rewinds a body to send its
// request again on a new connection, then fails the request instead of sending it a
// second time.
class OnceReadBody : public QIODevice {
public:
    explicit OnceReadBody(QByteArray body) : body_(std::move(body)) {}

    bool isSequential() const override { return false; }
    qint64 size() const override { return body_.size(); }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray body_;
    qint64 offset_ = 0;
    bool readThrough_ = false;
};

} // namespace ravelin::platform
