#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::platform {

// Checks a downloaded installer's code signature before anything runs it: the
// signature intact, its chain trusted, and its signer the given identity. Only a
// platform that can check such signatures has one; without it nothing downloaded is
// ever run.
class InstallerVerifier {
public:
    virtual ~InstallerVerifier() = default;

    // Completes when the file at path is signed by signerIdentity; fails with an
    // Error saying why not otherwise.
    virtual QCoro::Task<> verify(QString path, QString signerIdentity) = 0;
};

} // namespace ravelin::platform
