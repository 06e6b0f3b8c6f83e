/*
 * Builds, signs and checks small Windows executables by running command-line programs. An
 * executable is built from sources written into the PKI's folder, its path goes on to signing,
 * which leaves a signed copy in that folder, and the verifier reads the signer out of the signing
 * program's printed report. The three program names are shared with the check for missing tools,
 * so that check covers what the other steps run.
 */
#include "support/authenticode_tools.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>

namespace ravelin::test {

namespace {

const QString kCompiler = QStringLiteral("x86_64-w64-mingw32-gcc");
const QString kResourceCompiler = QStringLiteral("x86_64-w64-mingw32-windres");
const QString kSigner = QStringLiteral("osslsigncode");

void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A write that takes fewer bytes than given counts as a failure, just like a file that will
    // not open.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw Error(QStringLiteral("Cannot write %1").arg(path));
}

} // namespace

QCoro::Task<> OsslsigncodeVerifier::verify(QString path, QString signerIdentity)
{
    QProcess process;
    // Both output streams are read as one text, so the search below works whichever stream a line
    // was printed on.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(kSigner, {QStringLiteral("verify"), QStringLiteral("-in"), path, QStringLiteral("-CAfile"), caFile_});
    co_await qCoro(process).waitForFinished(std::chrono::seconds(60));
    const QString output = QString::fromLocal8Bit(process.readAll());
    // The exit code decides whether the signature holds; the text is read only afterwards, to
    // learn who signed.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Error(QStringLiteral("the signature is missing, damaged or not trusted"));
    // The first subject after "Signer's certificate" is the signer's own.
    const qsizetype section = output.indexOf(QLatin1String("Signer's certificate"));
    static const QRegularExpression subject(QStringLiteral("Subject:\\s*([^\\n]*)"));
    // Without that heading the search starts at the top of the output.
    const QRegularExpressionMatch found = subject.match(output, section < 0 ? 0 : section);
    // The name ends at a slash or comma, so "/O=Casks/CN=Kestrel Ltd" and "CN = Kestrel Ltd, O =
    // Casks" both give "Kestrel Ltd".
    static const QRegularExpression commonName(QStringLiteral("CN\\s*=\\s*([^/,]+)"));
    // With no subject found, the captured text is empty and no name matches, so the signature is
    // rejected below.
    const QRegularExpressionMatch name = commonName.match(found.captured(1));
    if (!found.hasMatch() || !name.hasMatch() || name.captured(1).trimmed() != signerIdentity)
        throw Error(QStringLiteral("it is signed by %1, not by %2")
                        .arg(found.hasMatch() ? found.captured(1).trimmed() : QStringLiteral("an unknown signer"),
                            signerIdentity));
}

QString authenticodeToolsMissing()
{
    QStringList missing;
    for (const QString& tool : {kCompiler, kResourceCompiler, kSigner}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing.isEmpty() ? QString() : QStringLiteral("not installed: ") + missing.join(QStringLiteral(", "));
}

QString buildTinyExecutable(TestPki& pki, const QString& name, const std::array<int, 4>& version)
{
    const QDir dir(pki.folder());
    write(dir.filePath(name + ".c"), "int main(void) { return 0; }\n");
    // The resource script wants commas: {1, 2, 3, 4} becomes "1,2,3,4".
    const QByteArray numbers = QStringLiteral("%1,%2,%3,%4")
                                   .arg(version[0])
                                   .arg(version[1])
                                   .arg(version[2])
                                   .arg(version[3])
                                   .toLatin1();
    write(dir.filePath(name + ".rc"),
        "1 VERSIONINFO\nFILEVERSION " + numbers + "\nPRODUCTVERSION " + numbers + "\nBEGIN\nEND\n");
    // The resource must be compiled first, into an object the compiler can link in the next step.
    pki.run(kResourceCompiler, {name + ".rc", "-O", "coff", "-o", name + ".res"});
    pki.run(kCompiler, {"-Os", "-s", name + ".c", name + ".res", "-o", name + ".exe"});
    return dir.filePath(name + ".exe");
}

QString signExecutable(TestPki& pki, const TestPki::Signer& signer, const QString& executable, const QString& name)
{
    // The name must differ from the one the executable was built under in this folder, or input
    // and output would be the same path.
    const QString signedPath = QDir(pki.folder()).filePath(name + ".exe");
    pki.run(kSigner, {"sign", "-certs", signer.certificateFile, "-key", signer.keyFile, "-in", executable, "-out",
                         signedPath});
    return signedPath;
}

} // namespace ravelin::test
