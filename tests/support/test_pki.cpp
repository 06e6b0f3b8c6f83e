/*
 * Builds a small certificate authority by running openssl as a child process, and turns the PEM
 * files it writes into Qt TLS configurations. The first call of shared() makes the one instance;
 * when that fails it returns null and leaves the reason for skipReason(). Everything else rests on
 * make() having succeeded, because codeSigner() signs with the ca.pem and ca.key it left in the
 * temporary folder. Child processes run in that folder, so bare file names in their arguments
 * refer to files there.
 */
#include "support/test_pki.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStandardPaths>

namespace ravelin::test {

namespace {

QString& problem()
{
    static QString text;
    return text;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1").arg(path));
    return file.readAll();
}

// The file is closed when the function returns, so an openssl run started afterwards reads the
// whole text.
void writePkiFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw Error(QStringLiteral("Cannot write %1").arg(path));
}

} // namespace

TestPki::TestPki() = default;

TestPki* TestPki::shared()
{
    // The initialiser runs once, even when several threads call first. A failure is kept as null
    // and is not tried again.
    static std::unique_ptr<TestPki> pki = [] {
        std::unique_ptr<TestPki> made(new TestPki);
        try {
            if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
                throw Error(QStringLiteral("the openssl program is not installed"));
            made->make();
        } catch (const std::exception& e) {
            problem() = errorMessage(e);
            // Drops a half-made authority together with its folder, so callers get null and not an
            // object whose files are missing.
            made.reset();
        }
        return made;
    }();
    return pki.get();
}

QString TestPki::skipReason() { return problem(); }

void TestPki::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    // Merged so that the readAll() in the error text also picks up what openssl writes to standard
    // error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished() is also false when the program never started. The exit code means
    // something only after a normal exit, hence the order of the tests.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Error(QStringLiteral("%1 %2 failed: %3")
                                  .arg(program, arguments.join(u' '), QString::fromLocal8Bit(process.readAll())));
}

void TestPki::make()
{
    const QString openssl = QStringLiteral("openssl");
    // With -nodes the key has no passphrase, so the later signing runs do not stop at a prompt.
    run(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
                     "-subj", "/CN=Ravelin Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
                     "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    // Clients compare the address they connect to with subjectAltName, so it needs an IP entry.
    // The extensions are given in a file when the request is signed.
    writePkiFile(QDir(dir_.path()).filePath("server.ext"),
        "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n");
    run(openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                     "/CN=127.0.0.1"});
    run(openssl, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "1",
                     "-out", "server.pem", "-days", "3", "-extfile", "server.ext"});
}

QString TestPki::caCertificateFile() const { return QDir(dir_.path()).filePath("ca.pem"); }

QSslConfiguration TestPki::clientConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the default list, so the system's own roots do not count.
    config.setCaCertificates(QSslCertificate::fromData(readAll(caCertificateFile()), QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

QSslConfiguration TestPki::serverConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QDir dir(dir_.path());
    config.setLocalCertificate(QSslCertificate(readAll(dir.filePath("server.pem")), QSsl::Pem));
    config.setPrivateKey(QSslKey(readAll(dir.filePath("server.key")), QSsl::Rsa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

TestPki::Signer TestPki::codeSigner(const QString& commonName, bool selfSigned)
{
    // The first call gives signer1.pem, signer1.key and, when the authority signs, serial 101;
    // this keeps clear of the server certificate's serial 1. Asking twice for one name gives two
    // separate key pairs.
    const QString stem = QStringLiteral("signer%1").arg(++issued_);
    const QDir dir(dir_.path());
    Signer signer{dir.filePath(stem + ".pem"), dir.filePath(stem + ".key")};
    const QString subject = QStringLiteral("/CN=") + commonName;
    const QString openssl = QStringLiteral("openssl");
    if (selfSigned) {
        run(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", signer.keyFile, "-out",
                         signer.certificateFile, "-days", "3", "-subj", subject, "-addext",
                         "extendedKeyUsage=codeSigning", "-addext", "keyUsage=critical,digitalSignature"});
        return signer;
    }
    writePkiFile(dir.filePath(stem + ".ext"),
        "extendedKeyUsage=codeSigning\nkeyUsage=critical,digitalSignature\nbasicConstraints=CA:FALSE\n");
    run(openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", signer.keyFile, "-out", stem + ".csr", "-subj",
                     subject});
    run(openssl, {"x509", "-req", "-in", stem + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial",
                     QString::number(100 + issued_), "-out", signer.certificateFile, "-days", "3", "-extfile",
                     stem + ".ext"});
    return signer;
}

} // namespace ravelin::test
