#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace ravelin {

// Base of every failure the system raises: it carries a readable message that says
// what failed and why, fit to be shown to the user after an action's prefix.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A failure of an outside service that has no error type of its own.
class ServiceError : public Error {
public:
    using Error::Error;
};

// The readable message of any exception.
QString errorMessage(const std::exception& e);
QString errorMessage(std::exception_ptr error);

} // namespace ravelin
