#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace ravelin::test {

// A throw-away certificate authority made with the openssl program in a temporary
// folder: a server certificate for 127.0.0.1 and code-signing certificates issued on
// request. No key leaves the folder, which goes when the object does.
class TestPki {
public:
    // Made once per test program; none, with the reason in skipReason(), where the
    // openssl program is missing or fails.
    static TestPki* shared();
    static QString skipReason();

    QString folder() const { return dir_.path(); }
    QString caCertificateFile() const;
    // What a client given it trusts: this authority alone. Peers are verified.
    QSslConfiguration clientConfiguration() const;
    // The loopback server's certificate and key.
    QSslConfiguration serverConfiguration() const;

    struct Signer {
        QString certificateFile;
        QString keyFile;
    };
    // A code-signing certificate for commonName, issued by this authority, or (with
    // selfSigned) by nobody it knows.
    Signer codeSigner(const QString& commonName, bool selfSigned = false);

    // Runs a program in the folder; fails with its output when it exits non-zero.
    void run(const QString& program, const QStringList& arguments) const;

private:
    TestPki();
    void make();

    QTemporaryDir dir_;
    int issued_ = 0;
};

} // namespace ravelin::test
