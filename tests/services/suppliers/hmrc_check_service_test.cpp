/*
 * Drives HmrcCheckService against local HTTP fakes and checks what each answer, refusal or silence
 * becomes for the caller. The fixture signs in to a fake account service, hands the resulting ID
 * tokens to the HTTPS functions client, and lets the fake check functions read the test's own
 * clock, so rate limits are reached and left by moving `now`. Cases that need an answer the fake
 * does not give use a server with one fixed reply and a fixed token instead. The two checks fail
 * differently: in these cases a VAT check turns even a missing connection or sign-in into a
 * result, while a company lookup throws when it gets no readable answer.
 */
#include "fakes/fake_check_functions.h"
#include "fakes/fake_sign_in.h"
#include "platform/cloud/cloud_auth_service.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "platform/memory_secure_store.h"
#include "services/suppliers/hmrc_check_service.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace Qt::StringLiterals;
using CheckFault = fakes::FakeCheckFunctions::Fault;

namespace {

// The spaces and the prefix matter: the VAT test expects this exact text in the request body.
const QString kShopVrn = u"GB 123 4567 89"_s;
// The fixture registers this number as bare digits, 220430231, so a match also depends on the GB
// prefix being disregarded on the answering side.
const QString kSupplierVrn = u"GB220430231"_s;
// Text rather than a number, since the leading zero is part of it.
const QString kCompany = u"01234567"_s;

// Gives the same token at each call; the flag that asks for a refresh is ignored.
platform::IdTokenSource tokenOf(QString token)
{
    // The coroutine reads `token` from the closure, not from a copy in its own frame. That holds
    // because nothing is awaited before the read; with a co_await in front, the closure would have
    // to outlive the task.
    return [token](bool) -> QCoro::Task<QString> { co_return token; };
}

// The company register's profile resource and officer list of one company.
fakes::FakeCheckFunctions::Company kestrelLimited()
{
    fakes::FakeCheckFunctions::Company company;
    // A syntax error in one of these literals does not stop the test here: fromJson gives a null
    // document, whose object or array is empty, and the mistake shows up later as missing data.
    company.profile = QJsonDocument::fromJson(R"({
        "company_name": "KESTREL SPIRITS LIMITED", "company_number": "01234567", "company_status": "active",
        "type": "ltd", "date_of_creation": "2009-06-01", "sic_codes": ["46342"],
        "registered_office_address": {"address_line_1": "1 High Street", "locality": "Leeds", "postal_code": "LS1 1AA"},
        "accounts": {"next_accounts": {"due_on": "2025-12-31"}, "last_accounts": {"made_up_to": "2024-03-31"}},
        "confirmation_statement": {"next_due": "2025-06-15"}})")
                          .object();
    // One of the two has resigned. The lookup test expects both in the answer, so officers are not
    // filtered by resignation.
    company.officers = QJsonDocument::fromJson(R"([
        {"name": "HAWK, Ada", "officer_role": "director", "appointed_on": "2009-06-01"},
        {"name": "OWL, Ben", "officer_role": "secretary", "appointed_on": "2009-06-01", "resigned_on": "2015-01-31"}])")
                           .array();
    company.accounts = QJsonDocument::fromJson(R"({"available": true, "currency": "GBP",
        "periods": [{"made_up_to": "2024-03-31", "turnover": 1250000, "source": "xbrl"}]})")
                           .object();
    return company;
}

struct HmrcCheckServiceTest : ::testing::Test {
    fakes::FakeSignIn signIn;
    // Built from `signIn`, which therefore has to be declared first; it is then also destroyed
    // after this member.
    fakes::FakeCheckFunctions functions{signIn};
    std::unique_ptr<platform::CloudAuthService> auth;
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);

    // The order counts: the account must exist before the sign-in, and the sign-in waits until the
    // auth service has its initial state. If that wait fails, the fatal assertion ends the set-up
    // and GoogleTest skips the test body.
    void SetUp() override
    {
        signIn.addAccount(u"manager@kestrel.example"_s, u"secret-1"_s);
        platform::CloudAuthOptions options;
        options.apiKey = signIn.apiKey();
        options.identityToolkitUrl = signIn.baseUrl();
        options.secureTokenUrl = signIn.baseUrl();
        options.timeoutMs = 3000;
        auth = std::make_unique<platform::CloudAuthService>(
            options, testNetwork(), std::make_shared<platform::MemorySecureStore>());
        ASSERT_TRUE(processUntil([&] { return auth->hasInitialState(); }));
        await(auth->signIn(u"manager@kestrel.example"_s, u"secret-1"_s));
        // The clock is read through the fixture at each call, so a later change to `now` takes
        // effect at once without setting it again.
        functions.setClock([this] { return now; });
        functions.addVatRegistration(u"220430231"_s,
            fakes::FakeCheckFunctions::vatLookup(
                u"KESTREL SPIRITS LTD"_s, u"220430231"_s, {u"1 High Street"_s, u"Leeds"_s}, u"LS1 1AA"_s));
        functions.addCompany(kCompany, kestrelLimited());
    }

    // Makes a new service at each call, by default with the tokens of the signed-in account. Pass
    // a token source to replace the session, or a short time-out for a call that is meant to
    // stall.
    HmrcCheckService service(platform::IdTokenSource tokens = {}, int timeoutMs = 45'000)
    {
        if (!tokens) {
            // The token source keeps a plain pointer to the fixture's auth service, so a service
            // made here must not be used after the fixture is gone.
            platform::CloudAuthService* signedIn = auth.get();
            tokens = [signedIn](bool refresh) { return signedIn->idToken(refresh); };
        }
        return HmrcCheckService(
            std::make_shared<platform::HttpsCloudFunctions>(functions.baseUrl().toString(), testNetwork(), tokens),
            timeoutMs);
    }
};

// A stand-in that answers every call with one reply, for answers the check functions
// never give but a server in front of them might.
struct OneReply {
    fakes::RawHttpServer server;
    explicit OneReply(fakes::ScriptedReply reply) : server([reply](const fakes::ReceivedRequest&) { return reply; }) {}
    // The service talks to this object's server, so the OneReply has to outlive it; the tests keep
    // it in a named local for that reason.
    HmrcCheckService service() const
    {
        return HmrcCheckService(std::make_shared<platform::HttpsCloudFunctions>(
            server.baseUrl().toString(), testNetwork(), tokenOf(u"t1"_s)));
    }
};

} // namespace

TEST_F(HmrcCheckServiceTest, AVatCheckCarriesTheTokenAndBothNumbersAndReadsTheAnswer)
{
    // Call and await stay in one expression because the temporary service lives until that
    // expression ends, and so through the whole wait.
    const VatCheckResult result = await(service().checkVatNumber(kShopVrn, kSupplierVrn));
    EXPECT_EQ(result.outcome, CheckOutcome::approved);
    EXPECT_EQ(result.name, u"KESTREL SPIRITS LTD"_s);
    EXPECT_EQ(result.address, u"1 High Street\nLeeds\nLS1 1AA"_s);
    // This time comes with the answer: the fixture's clock stands at 10:00:00, not 10:15:42.
    EXPECT_EQ(result.processingDate, QDateTime(QDate(2025, 3, 1), QTime(10, 15, 42), Qt::UTC));
    ASSERT_TRUE(result.consultationNumber);
    EXPECT_FALSE(result.consultationNumber->isEmpty());
    ASSERT_TRUE(result.raw);
    // The raw text is kept as parseable JSON, and the number in it must be the one that was read
    // out.
    EXPECT_EQ(QJsonDocument::fromJson(result.raw->toUtf8())[u"consultationNumber"_s].toString(), *result.consultationNumber);
    EXPECT_FALSE(result.notConfigured);

    const QJsonObject sent = functions.bodiesOf(u"checkVatNumber"_s).last();
    EXPECT_EQ(sent, (QJsonObject{{u"targetVrn"_s, kSupplierVrn}, {u"requesterVrn"_s, kShopVrn}}));
    EXPECT_EQ(functions.received().last().header("Content-Type"), "application/json");

    now = now.addSecs(2);
    const VatCheckResult anonymous = await(service().checkVatNumber(QString(), kSupplierVrn));
    EXPECT_EQ(anonymous.outcome, CheckOutcome::approved);
    EXPECT_EQ(anonymous.consultationNumber, std::nullopt) << "a consultation number needs a requester";
}

TEST_F(HmrcCheckServiceTest, EveryVatAnswerAndFailureBecomesAResult)
{
    const struct {
        const char* name;
        QString vrn;
        CheckFault fault;
        CheckOutcome outcome;
        QString message; // a prefix of the message
    } rows[] = {
        {"not registered", u"GB999999973"_s, CheckFault::none, CheckOutcome::notFound,
            u"targetVrn does not match a registered company"_s},
        {"not 9 or 12 digits", u"GB12345"_s, CheckFault::none, CheckOutcome::invalidFormat,
            u"Invalid targetVrn - Vrn parameters should be 9 or 12 digits"_s},
        {"tax authority unavailable", u"GB333333333"_s, CheckFault::unavailable, CheckOutcome::error,
            u"HMRC's VAT check is unavailable (HTTP 503). Try again later."_s},
        {"no answer", u"GB444444444"_s, CheckFault::stall, CheckOutcome::error,
            u"Could not reach the VAT check service: checkVatNumber: 127.0.0.1 did not respond within"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // There are four rows and a limit of three checks in a second, so each row starts two
        // seconds after the last to keep throttling out of its outcome.
        now = now.addSecs(2);
        functions.setFault(row.vrn, row.fault);
        // The short time-out lets the stalled row end after about a second instead of the default
        // 45.
        const VatCheckResult result = await(service({}, 1000).checkVatNumber(kShopVrn, row.vrn));
        EXPECT_EQ(result.outcome, row.outcome);
        ASSERT_TRUE(result.errorMessage);
        EXPECT_TRUE(result.errorMessage->startsWith(row.message)) << result.errorMessage->toStdString();
        EXPECT_FALSE(result.notConfigured);
    }

    // Past three checks in a second the tax authority throttles.
    now = now.addSecs(2);
    // The clock stands still from here on, so these three and the next check all fall in the same
    // second. Each uses a new service, so the count that trips the limit is not held by the
    // service.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(await(service().checkVatNumber(kShopVrn, kSupplierVrn)).outcome, CheckOutcome::approved);
    const VatCheckResult throttled = await(service().checkVatNumber(kShopVrn, kSupplierVrn));
    EXPECT_EQ(throttled.outcome, CheckOutcome::error);
    EXPECT_TRUE(throttled.errorMessage->contains(u"MESSAGE_THROTTLED_OUT"_s));

    // Still the same second as the throttled check, yet the answer is now the missing set-up, so
    // that is reported ahead of the limit.
    functions.setHasCredentials(false);
    const VatCheckResult unset = await(service().checkVatNumber(kShopVrn, kSupplierVrn));
    EXPECT_EQ(unset.outcome, CheckOutcome::error);
    EXPECT_EQ(unset.errorMessage, HmrcCheckService::kVatNotConfigured);
    EXPECT_TRUE(unset.notConfigured);
}

TEST(HmrcCheckServiceAnswers, OddVatAnswersAreReadAsTheyStandOrAsUnreachable)
{
    // Messages are compared whole here, and std::nullopt means that none may be set. An outcome
    // outside the known ones, such as "valid", becomes an error without a message, and an approval
    // with a field of the wrong type is not accepted as an approval.
    const struct {
        const char* name;
        fakes::ScriptedReply reply;
        CheckOutcome outcome;
        std::optional<QString> message;
    } rows[] = {
        {"a refusal's own message", fakes::ScriptedReply::json(500, R"({"errorMessage":"HMRC answered 500"})"),
            CheckOutcome::error, u"HMRC answered 500"_s},
        {"a page in front of the function", {502, {{"Content-Type", "text/html"}}, "<h1>Bad Gateway</h1>"},
            CheckOutcome::error, u"VAT check failed (HTTP 502)."_s},
        {"an answer without an outcome", fakes::ScriptedReply::json(200, R"({"errorMessage":"no outcome"})"),
            CheckOutcome::error, u"no outcome"_s},
        {"an unknown outcome", fakes::ScriptedReply::json(200, R"({"outcome":"valid"})"), CheckOutcome::error,
            std::nullopt},
        {"a name that is a number", fakes::ScriptedReply::json(200, R"({"outcome":"approved","name":42})"),
            CheckOutcome::error,
            u"Could not reach the VAT check service: checkVatNumber answered with a \"name\" that is not text"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OneReply stand(row.reply);
        const VatCheckResult result = await(stand.service().checkVatNumber(kShopVrn, kSupplierVrn));
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(result.errorMessage, row.message);
        EXPECT_FALSE(result.notConfigured);
    }

    // An unreadable date costs only the date: the outcome beside it is still used.
    OneReply undated(fakes::ScriptedReply::json(200, R"({"outcome":"notFound","processingDate":"yesterday"})"));
    const VatCheckResult read = await(undated.service().checkVatNumber(kShopVrn, kSupplierVrn));
    EXPECT_EQ(read.outcome, CheckOutcome::notFound);
    EXPECT_EQ(read.processingDate, std::nullopt);
}

TEST_F(HmrcCheckServiceTest, ACompanyIsReadFromTheLookupsAnswer)
{
    // The blanks around the number are gone from the body sent, unlike the VAT numbers, which go
    // out as typed.
    const CompanyLookupAnswer answer = await(service().lookupCompany(u"  01234567 "_s));
    EXPECT_EQ(functions.bodiesOf(u"lookupCompany"_s).last(), (QJsonObject{{u"companyNumber"_s, kCompany}}));
    ASSERT_TRUE(answer.company);
    EXPECT_EQ(answer.company->companyNumber, kCompany);
    EXPECT_EQ(answer.company->officers.size(), 2);
    EXPECT_TRUE(answer.company->watched);
    EXPECT_EQ(answer.errorMessage, std::nullopt);
}

TEST_F(HmrcCheckServiceTest, AFailedCompanyLookupIsNeverACompany)
{
    const struct {
        const char* name;
        QString number;
        CheckFault fault;
        CheckOutcome outcome;
        QString message;
    } rows[] = {
        {"not on the register", u"09999999"_s, CheckFault::none, CheckOutcome::notFound,
            u"Companies House has no company 09999999 (company-profile-not-found)."_s},
        {"a page in front of the function", u"07777777"_s, CheckFault::badGateway, CheckOutcome::error,
            u"Company lookup failed (HTTP 502)."_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Neither number is registered with the fake; the first row gets its "not found" from that
        // alone, with no fault set.
        functions.setFault(row.number, row.fault);
        const CompanyLookupAnswer answer = await(service().lookupCompany(row.number));
        EXPECT_FALSE(answer.company);
        EXPECT_EQ(answer.outcome, row.outcome);
        EXPECT_EQ(answer.errorMessage, row.message);
        EXPECT_FALSE(answer.notConfigured);
    }

    // Past 600 lookups in five minutes the register is busy; a minute later still, and
    // once the five minutes have passed it answers again.
    HmrcCheckService client = service();
    // The clock has not moved since the rows above, so their lookups share this five-minute
    // window. With at least one of them counted, 599 more reach 600 and the next lookup is over
    // the limit.
    for (int i = 0; i < 599; ++i)
        await(client.lookupCompany(kCompany));
    const CompanyLookupAnswer busy = await(client.lookupCompany(kCompany));
    EXPECT_FALSE(busy.company);
    EXPECT_EQ(busy.outcome, CheckOutcome::error);
    EXPECT_EQ(busy.errorMessage, u"Companies House is limiting lookups. Try again in a few minutes."_s);
    now = now.addSecs(60);
    EXPECT_FALSE(await(client.lookupCompany(kCompany)).company);
    // Now 360 seconds after the burst and 300 after the refused lookup.
    now = now.addSecs(5 * 60);
    EXPECT_TRUE(await(client.lookupCompany(kCompany)).company);
}

TEST(HmrcCheckServiceAnswers, ACompanyFailureAnswerGivesItsOutcomeOnlyWhenNotFound)
{
    // The status alone does not decide: a 200 can carry a failure, and a 500 that says "approved"
    // stays an error. Where the body brings no message, one is made from the HTTP status, even
    // when its "notFound" outcome is kept.
    const struct {
        const char* name;
        fakes::ScriptedReply reply;
        CheckOutcome outcome;
        QString message;
    } rows[] = {
        {"200 carrying a failure", fakes::ScriptedReply::json(200, R"({"outcome":"error","errorMessage":"CH down"})"),
            CheckOutcome::error, u"CH down"_s},
        {"a failure claiming approval", fakes::ScriptedReply::json(500, R"({"outcome":"approved"})"), CheckOutcome::error,
            u"Company lookup failed (HTTP 500)."_s},
        {"not found without a message", fakes::ScriptedReply::json(404, R"({"outcome":"notFound"})"),
            CheckOutcome::notFound, u"Company lookup failed (HTTP 404)."_s},
        {"429 without a body", fakes::ScriptedReply::json(429, ""), CheckOutcome::error,
            u"Company lookup failed (HTTP 429)."_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OneReply stand(row.reply);
        const CompanyLookupAnswer answer = await(stand.service().lookupCompany(kCompany));
        EXPECT_FALSE(answer.company);
        EXPECT_EQ(answer.outcome, row.outcome);
        EXPECT_EQ(answer.errorMessage, row.message);
    }
}

TEST_F(HmrcCheckServiceTest, ALookupThatGotNoReadableAnswerFailsWithItsReason)
{
    // Awaiting rethrows what the task threw. Only the application's own errors are turned into
    // text; another exception type passes through and fails the test. A lookup that succeeds gives
    // "no failure", which matches none of the expected messages.
    const auto failureOf = [](QCoro::Task<CompanyLookupAnswer> task) -> QString {
        try {
            await(std::move(task));
        } catch (const ravelin::Error& e) {
            return e.message();
        }
        return u"no failure"_s;
    };
    functions.setFault(u"05555555"_s, CheckFault::arrayBody);
    EXPECT_EQ(failureOf(service().lookupCompany(u"05555555"_s)), u"lookupCompany sent an answer that cannot be read."_s);
    functions.setFault(u"06666666"_s, CheckFault::stall);
    // Only the start is compared, as the rest of the message follows the time-out.
    EXPECT_TRUE(failureOf(service({}, 500).lookupCompany(u"06666666"_s))
                    .startsWith(u"lookupCompany: 127.0.0.1 did not respond within"_s));

    const platform::IdTokenSource nobody = [](bool) -> QCoro::Task<QString> {
        throw platform::AuthError(platform::AuthError::Code::NotSignedIn, u"Not signed in."_s);
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being kept in the task until that is awaited.
        co_return QString();
    };
    // The caller sees "Not authenticated", not the token source's own "Not signed in."
    EXPECT_EQ(failureOf(service(nobody).lookupCompany(kCompany)), u"Not authenticated"_s);
    // The same failure that makes the lookup throw comes back here as an error result, with the
    // reason behind a prefix. It does not count as a missing configuration.
    const VatCheckResult vat = await(service(nobody).checkVatNumber(kShopVrn, kSupplierVrn));
    EXPECT_EQ(vat.outcome, CheckOutcome::error);
    EXPECT_EQ(vat.errorMessage, u"Could not reach the VAT check service: Not authenticated"_s);
    EXPECT_FALSE(vat.notConfigured);
}

TEST(HmrcCheckServiceAnswers, WithoutTheShopsFunctionsNeitherCheckCanBeMadeOrRecorded)
{
    // With no functions to call, the company lookup returns an answer marked as not configured
    // rather than throwing, as it does for a missing sign-in, and both checks give the same
    // message.
    const HmrcCheckService embedded(std::make_shared<platform::EmbeddedCloudFunctions>());
    const VatCheckResult vat = await(embedded.checkVatNumber(kShopVrn, kSupplierVrn));
    EXPECT_EQ(vat.outcome, CheckOutcome::error);
    EXPECT_TRUE(vat.notConfigured);
    EXPECT_EQ(vat.errorMessage, u"Cloud functions are not configured on this installation."_s);
    const CompanyLookupAnswer company = await(embedded.lookupCompany(kCompany));
    EXPECT_FALSE(company.company);
    EXPECT_TRUE(company.notConfigured);
    EXPECT_EQ(company.errorMessage, vat.errorMessage);
}
