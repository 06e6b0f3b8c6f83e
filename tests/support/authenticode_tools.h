#pragma once

#include "platform/installer_verifier.h"
#include "support/test_pki.h"

#include <QString>

#include <array>

namespace ravelin::test {

// Checks Authenticode signatures with the osslsigncode program against one trusted
// certificate authority: the signature intact, its chain trusted, and the signer's
// common name the identity asked for. This platform has no checker of its own, so
// tests stand this one in its place.
class OsslsigncodeVerifier : public platform::InstallerVerifier {
public:
    explicit OsslsigncodeVerifier(QString caFile) : caFile_(std::move(caFile)) {}

    QCoro::Task<> verify(QString path, QString signerIdentity) override;

private:
    QString caFile_;
};

// The tools the signed test executables need: the MinGW cross-compiler with its
// resource compiler, and osslsigncode. Empty when all are there, else what is missing.
QString authenticodeToolsMissing();

// Builds a tiny Windows executable carrying the file version given, in the PKI's
// folder, and gives its path.
QString buildTinyExecutable(TestPki& pki, const QString& name, const std::array<int, 4>& version);

// Signs the executable as signer, giving the signed copy's path.
QString signExecutable(TestPki& pki, const TestPki::Signer& signer, const QString& executable, const QString& name);

} // namespace ravelin::test
