/*
 * Runs CloudFileStorage against a fake storage service that accepts one fixed ID token. The first
 * test follows a file through upload, metadata, public address and download, comparing what the
 * fake kept with what the client reports. The second covers absent objects, a refused path, a
 * refused token and a signed-out account. The token source is passed to each storage when it is
 * built, so a test changes who is calling by building another storage.
 */
#include "support/cloud/cloud_test_support.h"
#include "fakes/fake_storage.h"
#include "platform/auth/auth_service.h"
#include "platform/cloud/cloud_file_storage.h"
#include "platform/http_client.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

// Ignores the refresh flag and gives the same token each time. The inner coroutine takes the token
// as a parameter, so the string lives in its frame and stays valid even if the outer lambda is
// destroyed while the task waits.
IdTokenSource fixedToken(QString token)
{
    return
        [token](bool) -> QCoro::Task<QString> { return [](QString t) -> QCoro::Task<QString> { co_return t; }(token); };
}

struct CloudFiles : ::testing::Test {
    // Must stay above the storage, whose initialiser reads the bucket and address from it.
    fakes::FakeStorage service{u"demo-ravelin.appspot.com"_s};
    CloudFileStorage storage{
        CloudFileStorageOptions{service.bucket(), service.baseUrl(), 3000}, testNetwork(), fixedToken(u"id-token-1"_s)};

    void SetUp() override
    {
        service.setTokenCheck([](const QString& token) { return token == u"id-token-1"; });
    }
};

} // namespace

TEST_F(CloudFiles, AnUploadKeepsItsTypeAndDispositionAndGivesAPublicAddress)
{
    const QString path = u"stores/s1/due_diligence/check 1/certificate.pdf"_s;
    // The bytes include a zero, a non-text byte, line ends and a line that begins like a multipart
    // boundary, all of which must arrive unchanged. Using sizeof less one keeps the embedded zero
    // and drops the terminator, giving 39 bytes.
    static const char raw[] = "%PDF-1.7\r\n\x00\xff binary\r\n--not a boundary\r\n";
    const QByteArray pdf(raw, sizeof(raw) - 1);
    EXPECT_EQ(
        await(storage.upload(path, pdf, u"application/pdf"_s, u"inline; filename=\"due-diligence-certificate.pdf\""_s)),
        path);
    const auto kept = service.object(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, pdf);
    EXPECT_EQ(kept->contentType, u"application/pdf"_s);
    EXPECT_EQ(kept->contentDisposition, u"inline; filename=\"due-diligence-certificate.pdf\""_s);
    EXPECT_EQ(service.received().last().header("Authorization"), "Firebase id-token-1");

    const std::optional<ObjectMetadata> metadata = await(storage.metadata(path));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(*metadata, (ObjectMetadata{u"application/pdf"_s, kept->contentDisposition, pdf.size()}));

    const QUrl address = await(storage.downloadUrl(path));
    // The object path travels as a single segment, so its slashes become %2F and its blank %20.
    // The token in the address is the object's own, not the caller's ID token.
    EXPECT_EQ(address.toString(QUrl::FullyEncoded),
        service.baseUrl().toString()
            + u"/v0/b/demo-ravelin.appspot.com/o/stores%2Fs1%2Fdue_diligence%2Fcheck%201%2Fcertificate.pdf?alt=media&token="_s
            + kept->token);
    // objectPathOf undoes downloadUrl. An address on another host gives an empty path, even when
    // the bucket in it matches.
    EXPECT_EQ(storage.objectPathOf(address), path);
    EXPECT_EQ(storage.objectPathOf(QUrl(u"https://elsewhere.example/v0/b/demo-ravelin.appspot.com/o/x"_s)), QString());

    // The address opens the object without signing in.
    HttpClient http(testNetwork());
    HttpRequest open;
    open.url = address;
    const HttpResponse opened = await(http.send(open));
    EXPECT_EQ(opened.status, 200);
    EXPECT_EQ(opened.body, pdf);

    // The limit is a number of bytes: the 39-byte file passes under 1024 and is refused under 10.
    EXPECT_EQ(await(storage.download(path, 1024)), pdf);
    try {
        await(storage.download(path, 10));
        ADD_FAILURE() << "a file larger than allowed was downloaded";
    } catch (const ravelin::Error& e) {
        EXPECT_TRUE(e.message().contains(u"more than the 10 allowed"_s)) << e.what();
    }
}

TEST_F(CloudFiles, RemovingIsQuietForAnAbsentObjectAndFailuresAreReadable)
{
    await(storage.upload(u"stores/s1/config/logo"_s, "png", u"image/png"_s));
    await(storage.remove(u"stores/s1/config/logo"_s));
    EXPECT_FALSE(service.object(u"stores/s1/config/logo"_s));
    // Removing an object that is already gone succeeds, so a removal can be repeated. Metadata
    // reports the absence as an empty optional, but downloadUrl throws, as it has no address to
    // give.
    EXPECT_NO_THROW(await(storage.remove(u"stores/s1/config/logo"_s)));
    EXPECT_FALSE(await(storage.metadata(u"stores/s1/config/logo"_s)));
    EXPECT_THROW(await(storage.downloadUrl(u"stores/s1/config/logo"_s)), ravelin::Error);
    EXPECT_THROW(await(storage.upload(u"../outside"_s, "x", u"text/plain"_s)), ravelin::Error);

    // Differs from the fixture's storage in its token alone, so the refusal must come from the
    // token check.
    CloudFileStorage stranger{CloudFileStorageOptions{service.bucket(), service.baseUrl(), 3000}, testNetwork(),
        fixedToken(u"someone-else"_s)};
    try {
        await(stranger.upload(u"stores/s1/x.pdf"_s, "x", u"application/pdf"_s));
        ADD_FAILURE() << "an upload went through with a token the storage refuses";
    } catch (const ravelin::Error& e) {
        EXPECT_EQ(e.message(),
            u"The file storage refused the request: Permission denied. Could not perform this operation"_s);
    }

    CloudFileStorage signedOutStorage{
        CloudFileStorageOptions{service.bucket(), service.baseUrl(), 3000}, testNetwork(), signedOut()};
    try {
        await(signedOutStorage.upload(u"stores/s1/x.pdf"_s, "x", u"application/pdf"_s));
        ADD_FAILURE() << "an upload went through without a signed-in account";
    } catch (const AuthError& e) {
        // Having no account must stay recognisable as an AuthError with its code, unlike the
        // service's refusal above, which is checked by its text.
        EXPECT_EQ(e.code(), AuthError::Code::NotSignedIn);
    }
}
