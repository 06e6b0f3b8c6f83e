// The payment submission's body in the published schema, and each exchange with the tax
// authority's engine, on its stand-in over HTTPS.
#include "fakes/fake_rti_engine.h"
#include "platform/memory_secure_store.h"
#include "services/people/fps_document.h"
#include "services/people/hmrc_rti_service.h"
#include "support/cloud/cloud_test_support.h"
#include "support/source_tree.h"
#include "support/test_pki.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace Qt::StringLiterals;
using test::await;
using Fault = fakes::FakeRtiEngine::Fault;
using Kind = RtiAnswer::Kind;

namespace {

// Holds every detail fpsProblems asks for in these tests, so a test that wants a problem resets a
// field. The gender is written as F, and 37.5 contracted hours as the band D.
Employee rtiEmployee(const QString& id, const QString& name, PayFrequency frequency)
{
    Employee employee;
    employee.id = id;
    employee.name = name;
    employee.niNumber = u"AB123456C"_s;
    employee.taxCode = u"1257L"_s;
    employee.gender = Gender::female;
    employee.contractedHoursPerWeek = 37.5;
    employee.dateOfBirth = QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    employee.payFrequency = frequency;
    employee.startDate = QDateTime(QDate(2024, 1, 8), QTime(0, 0));
    employee.lastUpdated = employee.startDate;
    return employee;
}

// The entry stands for the third period of the tax year, with year-to-date figures at three times
// the period's. For a monthly employee that is month 3; for a fortnightly one it is week 6.
PayrollEntry rtiEntry(const QString& employeeId, const QString& name, double gross, double paye, double employeeNi)
{
    PayrollEntry entry;
    entry.id = employeeId + u"-entry"_s;
    entry.employeeId = employeeId;
    entry.employeeName = name;
    entry.grossPay = gross;
    entry.paye = paye;
    entry.employeeNi = employeeNi;
    entry.employerNi = 120;
    entry.periodNumber = 3;
    entry.ytdGross = gross * 3;
    entry.ytdTax = paye * 3;
    entry.ytdEmployeeNi = employeeNi * 3;
    entry.ytdEmployerNi = 360;
    return entry;
}

// The payment date also fixes the tax year of the submission, so a test picks its schema year by
// choosing this date.
PayrollRun rtiRun(const QDate& paid, QList<PayrollEntry> entries)
{
    PayrollRun run;
    run.id = u"run-1"_s;
    run.periodStart = QDateTime(QDate(paid.year(), paid.month(), 1), QTime(0, 0));
    run.periodEnd = QDateTime(paid, QTime(0, 0));
    run.paymentDate = QDateTime(paid, QTime(0, 0));
    run.createdAt = run.paymentDate;
    run.entries = std::move(entries);
    return run;
}

// The reference is a parameter because its slash decides whether the settings can be submitted;
// the accounts office reference stays valid throughout.
PayrollConfig rtiConfig(const QString& payeReference = u"123/AB456"_s)
{
    PayrollConfig config;
    config.payeReference = payeReference;
    config.accountsOfficeRef = u"123PA00012345"_s;
    return config;
}

// The envelope is held as UTF-8 bytes; decoding it lets the tests search it as text.
QString canonicalText(const FpsBody& body) { return QString::fromUtf8(body.irEnvelope); }

// Google Test builds a new fixture for each test, so faults, received submissions and stored
// credentials don't carry over. The service is declared after the engine and is therefore
// destroyed before it.
class HmrcRtiServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pki = test::TestPki::shared();
        if (!pki)
            GTEST_SKIP() << test::TestPki::skipReason().toStdString();
        // The engine gets the schema file so that it can check each body it receives, and not just
        // answer it.
        engine = std::make_unique<fakes::FakeRtiEngine>(
            pki->serverConfiguration(), test::sourcePath(u"tests/fakes/rti/FullPaymentSubmission.xsd"_s));
        engine->setCredentials(u"GG-USER"_s, u"s3cret pass"_s);
        HmrcRtiOptions options;
        options.testEngine = engine->baseUrl();
        options.liveEngine = QUrl(u"https://127.0.0.1:1"_s);
        options.channel = {u"1234"_s, u"Ravelin"_s, u"0.1.0"_s};
        options.network = &test::testNetwork();
        options.tls = pki->clientConfiguration();
        // The fixture keeps its own pointer to the same store, so a test can read what the service
        // wrote without going through the service.
        options.secrets = secrets;
        // Short, because the stalled answer in the fault table has to run into this limit before
        // its test can go on.
        options.timeoutMs = 1500;
        service = std::make_unique<HmrcRtiService>(std::move(options));
    }

    // The defaults match the credentials given to the engine in SetUp, so passing another password
    // is enough to provoke an authentication failure. The closing true picks the test engine.
    RtiAnswer submit(const FpsBody& body, const QString& password = u"s3cret pass"_s)
    {
        return await(service->submitFps(body, {u"GG-USER"_s, password}, u"0123456789ABCDEF0123456789ABCDEF"_s, true));
    }
    // Both optionals are dereferenced without a check, so the answer passed in must be an
    // acknowledged one that carries an end point and a correlation id.
    RtiAnswer pollFor(const RtiAnswer& acknowledged)
    {
        return await(service->pollFps(*acknowledged.responseEndPoint, *acknowledged.correlationId, true));
    }

    test::TestPki* pki = nullptr;
    std::unique_ptr<fakes::FakeRtiEngine> engine;
    std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::unique_ptr<HmrcRtiService> service;
};

TEST_F(HmrcRtiServiceTest, ThreeEmployeesFollowTheSchemaAndTheEngineAcceptsThem)
{
    // Three pay frequencies in one run, because the frequency decides both the PayFreq code and
    // whether a month or a week number is written.
    const QList<Employee> staff{rtiEmployee(u"e1"_s, u"Ann Lee"_s, PayFrequency::monthly),
        rtiEmployee(u"e2"_s, u"Bo Chan"_s, PayFrequency::weekly), rtiEmployee(u"e3"_s, u"Cy Dunn"_s, PayFrequency::fortnightly)};
    const PayrollRun run = rtiRun(QDate(2025, 6, 30),
        {rtiEntry(u"e1"_s, u"Ann Lee"_s, 2000, 190.5, 76.8), rtiEntry(u"e2"_s, u"Bo Chan"_s, 450, 0, 0),
            rtiEntry(u"e3"_s, u"Cy Dunn"_s, 900, 40, 12)});
    const FpsBody body = buildFpsBody(run, staff, rtiConfig(), false, {});
    ASSERT_TRUE(fpsProblems(run, staff).isEmpty());

    const RtiAnswer acknowledged = submit(body);
    // An acknowledgement only says that the engine took the message. Whether the submission is
    // accepted comes from a later poll.
    ASSERT_EQ(acknowledged.kind, Kind::acknowledged) << acknowledged.message.toStdString();
    ASSERT_EQ(engine->submissions().size(), 1);
    EXPECT_EQ(engine->submissions().first().problems, QStringList()) << "the schema and the IRmark hold";
    EXPECT_EQ(acknowledged.correlationId, engine->submissions().first().correlationId);
    EXPECT_EQ(acknowledged.pollInterval, 1);
    EXPECT_EQ(acknowledged.responseEndPoint->path(), u"/poll"_s);

    const QString xml = canonicalText(body);
    // The payment date of 30 June 2025 falls in the tax year 25-26, which appears both in the
    // namespace and in RelatedTaxYear.
    EXPECT_TRUE(xml.startsWith(u"<IRenvelope xmlns=\"http://www.govtalk.gov.uk/taxation/PAYE/RTI/FullPaymentSubmission/25-26/1\">"_s));
    EXPECT_TRUE(xml.contains(u"<RelatedTaxYear>25-26</RelatedTaxYear>"_s));
    // The employer reference 123/AB456 is split at its slash into the office number and the PAYE
    // reference.
    EXPECT_TRUE(xml.contains(u"<EmpRefs><OfficeNo>123</OfficeNo><PayeRef>AB456</PayeRef><AORef>123PA00012345</AORef></EmpRefs>"_s));
    EXPECT_TRUE(xml.contains(u"<PayFreq>W1</PayFreq>"_s));
    EXPECT_TRUE(xml.contains(u"<PayFreq>W2</PayFreq>"_s)) << "fortnightly is W2";
    EXPECT_TRUE(xml.contains(u"<MonthNo>3</MonthNo>"_s));
    // Period 3 of a fortnightly employee covers two weeks each time, so 3 × 2 gives week 6, not
    // week 3.
    EXPECT_TRUE(xml.contains(u"<WeekNo>6</WeekNo>"_s)) << "the third fortnight ends in week 6";
    EXPECT_TRUE(xml.contains(u"<HoursWorked>D</HoursWorked>"_s));

    // With no polls to wait through, the first poll already brings the final outcome instead of
    // another acknowledgement.
    engine->setPollsBeforeAnswer(0);
    const RtiAnswer outcome = pollFor(acknowledged);
    EXPECT_EQ(outcome.kind, Kind::accepted);
    EXPECT_EQ(outcome.message, u"Thank you for your submission"_s);

    // The stand-in finds a body changed after its IRmark, and one the schema refuses.
    FpsBody changed = body;
    // The new surname is as valid for the schema as the old one, so the mark computed over the
    // original bytes is what gives the change away. The edit is made on a copy and leaves body
    // intact.
    changed.irEnvelope.replace("<Sur>Lee</Sur>", "<Sur>Lea</Sur>");
    ASSERT_EQ(submit(changed).kind, Kind::acknowledged);
    EXPECT_TRUE(engine->submissions().last().problems.join(u' ').contains(u"does not match the body"_s));
    FpsBody invalid = buildFpsBody(run, staff, rtiConfig(), false, {});
    // X is outside the values the schema allows for Gender, so the engine must name that element
    // among its problems.
    invalid.irEnvelope.replace("<Gender>F</Gender>", "<Gender>X</Gender>");
    ASSERT_EQ(submit(invalid).kind, Kind::acknowledged);
    EXPECT_TRUE(engine->submissions().last().problems.join(u' ').contains(u"Gender"_s));
    // The refusal shows up in the poll, not in the answer to the submission, which was
    // acknowledged like a good one.
    const RtiAnswer refusedBySchema = pollFor(submit(invalid));
    EXPECT_EQ(refusedBySchema.kind, Kind::rejected);
}

TEST_F(HmrcRtiServiceTest, TheEntriesMapIntoTheSchemaAsThePartAsks)
{
    // A single word becomes the surname with no Fore element. With several words the last is the
    // surname and the rest stay together as forenames, as in Mary Ann and Smith.
    Employee cher = rtiEmployee(u"e1"_s, u"Cher"_s, PayFrequency::monthly);
    Employee mary = rtiEmployee(u"e2"_s, u"Mary Ann Smith"_s, PayFrequency::monthly);
    PayrollEntry pensioned = rtiEntry(u"e2"_s, u"Mary Ann Smith"_s, 950, 0, 0);
    pensioned.employeePension = 50;
    pensioned.ytdEmployeePension = 150;
    // The entry's name has a blank at each end, and none may reach the Sur element.
    PayrollEntry paidBefore = rtiEntry(u"e1"_s, u" Cher "_s, 1000, 0, 0);
    // Nothing is paid this period but 120 has been paid this year. The case shows that the
    // year-to-date figure alone is enough to bring in the period's element, with 0.00.
    paidBefore.employeePension = 0;
    paidBefore.ytdEmployeePension = 120;
    const PayrollRun run = rtiRun(QDate(2025, 6, 30), {paidBefore, pensioned});

    // With the flag false the pension does not lower taxable pay: 1000 less 50 is not at issue
    // here, as the gross of 950 is reported whole and the contribution goes under the NotPaid
    // elements.
    const QString reliefAtSource = canonicalText(buildFpsBody(run, {cher, mary}, rtiConfig(), false, {}));
    EXPECT_TRUE(reliefAtSource.contains(u"<Name><Sur>Cher</Sur></Name>"_s));
    EXPECT_TRUE(reliefAtSource.contains(u"<Name><Fore>Mary Ann</Fore><Sur>Smith</Sur></Name>"_s));
    EXPECT_TRUE(reliefAtSource.contains(u"<EmpeePenContribnsNotPaidYTD>120.00</EmpeePenContribnsNotPaidYTD>"_s));
    EXPECT_TRUE(reliefAtSource.contains(u"<EmpeePenContribnsNotPaid>0.00</EmpeePenContribnsNotPaid>"_s))
        << "a pension paid this year but not this period still writes its InPd";
    EXPECT_TRUE(reliefAtSource.contains(u"<TaxablePay>950.00</TaxablePay>"_s));

    // With the flag true the same 50 is taken off before tax and moves from the NotPaid element to
    // EmpeePenContribnsPaid.
    const QString netPay = canonicalText(buildFpsBody(run, {cher, mary}, rtiConfig(), true, {}));
    EXPECT_TRUE(netPay.contains(u"<TaxablePay>900.00</TaxablePay>"_s)) << "net pay: 950 less the pension of 50";
    EXPECT_TRUE(netPay.contains(u"<EmpeePenContribnsPaid>50.00</EmpeePenContribnsPaid>"_s));

    // Both forms follow the schema.
    for (const bool flag : {false, true}) {
        const RtiAnswer answer = submit(buildFpsBody(run, {cher, mary}, rtiConfig(), flag, {}));
        ASSERT_EQ(answer.kind, Kind::acknowledged);
        EXPECT_EQ(engine->submissions().last().problems, QStringList());
    }
}

TEST_F(HmrcRtiServiceTest, AMissingEmployeeIsNamedAndTheReferencesAreChecked)
{
    const PayrollRun run = rtiRun(QDate(2025, 6, 30), {rtiEntry(u"gone-employee-id"_s, u"Dee Gone"_s, 800, 0, 0)});
    // The staff list is empty, so the name in the message can only come from the pay entry.
    EXPECT_EQ(fpsProblemsMessage(fpsProblems(run, {})), u"Can't send to HMRC: Dee Gone is not on the employee list."_s);
    // The preview is written even though the run can't be sent. With no employee to read, the
    // frequency falls back to monthly, the payroll id to the start of the employee id, and the
    // NINO element is left out.
    const QString preview = service->generateFpsXml(run, {}, rtiConfig(), u"••••"_s, u"user"_s, false);
    EXPECT_TRUE(preview.contains(u"<PayFreq>M1</PayFreq>"_s));
    EXPECT_TRUE(preview.contains(u"<PayId>gone-emp</PayId>"_s)) << "the first eight characters of the employee id";
    EXPECT_FALSE(preview.contains(u"<NINO>"_s));

    struct ReferenceRow {
        QString reference;
        PayeReferenceParts parts;
        bool submittable;
    };
    // A reference splits only when text stands before the slash. Otherwise the whole of it, slash
    // included, stays in the first part and the second is empty, and settingsProblem reports it.
    for (const ReferenceRow& row : {ReferenceRow{u"123/AB456"_s, {u"123"_s, u"AB456"_s}, true},
             ReferenceRow{u"123AB456"_s, {u"123AB456"_s, QString()}, false},
             ReferenceRow{u"/AB456"_s, {u"/AB456"_s, QString()}, false}}) {
        SCOPED_TRACE(row.reference.toStdString());
        EXPECT_EQ(splitPayeReference(row.reference), row.parts);
        EXPECT_EQ(!service->settingsProblem(rtiConfig(row.reference)).has_value(), row.submittable);
    }
    // The rest of the employee stays complete, so exactly these two gaps are reported. They are
    // joined by a semicolon in one message, gender first.
    Employee unsexed = rtiEmployee(u"e1"_s, u"Ann Lee"_s, PayFrequency::monthly);
    unsexed.gender.reset();
    unsexed.contractedHoursPerWeek.reset();
    EXPECT_EQ(fpsProblemsMessage(fpsProblems(rtiRun(QDate(2025, 6, 30), {rtiEntry(u"e1"_s, u"Ann Lee"_s, 800, 0, 0)}), {unsexed})),
        u"Can't send to HMRC: Ann Lee has no gender recorded; Ann Lee has no contracted hours."_s);
}

TEST_F(HmrcRtiServiceTest, TheTaxYearFollowsTheSixthOfApril)
{
    EXPECT_EQ(fpsTaxYearLabel(QDate(2025, 4, 30)), u"25-26"_s);
    // The first day of the new tax year; together with 2 April below it brackets the change, which
    // falls inside a month and so can't be decided from the month alone.
    EXPECT_EQ(fpsTaxYearLabel(QDate(2025, 4, 6)), u"25-26"_s);
    EXPECT_EQ(fpsTaxYearLabel(QDate(2025, 4, 2)), u"24-25"_s) << "1 to 5 April belong to the year before";
    EXPECT_EQ(fpsTaxYearLabel(QDate(2025, 3, 31)), u"24-25"_s);
    // The year in the namespace follows the same rule as the label, so 6 April 2026 already asks
    // for the 26-27 schema.
    EXPECT_EQ(fpsNamespace(QDate(2026, 4, 6)), u"http://www.govtalk.gov.uk/taxation/PAYE/RTI/FullPaymentSubmission/26-27/1"_s);
}

TEST_F(HmrcRtiServiceTest, EveryAnswerIsReadIntoItsOutcome)
{
    const QList<Employee> staff{rtiEmployee(u"e1"_s, u"Ann Lee"_s, PayFrequency::monthly)};
    const FpsBody body = buildFpsBody(rtiRun(QDate(2025, 6, 30), {rtiEntry(u"e1"_s, u"Ann Lee"_s, 2000, 190.5, 76.8)}),
        staff, rtiConfig(), false, {});
    engine->setPollsBeforeAnswer(0);

    // Sets the outcome of the next submission, so it must come before submit. The text given here
    // has to reach the caller unchanged.
    engine->rejectNext(u"The PAYE reference is not known."_s);
    EXPECT_EQ(pollFor(submit(body)).message, u"The PAYE reference is not known."_s);
    // A rejection without any text from the engine still needs something to show, so the service
    // supplies its own wording.
    engine->rejectNext(std::nullopt);
    const RtiAnswer bare = pollFor(submit(body));
    EXPECT_EQ(bare.kind, Kind::rejected);
    EXPECT_EQ(bare.message, u"Submission rejected"_s);

    const RtiAnswer wrongPassword = submit(body, u"wrong"_s);
    // Wrong credentials are turned down in the answer to the submission itself, so there is
    // nothing to poll for. It counts as rejected because the engine gave a readable refusal.
    EXPECT_EQ(wrongPassword.kind, Kind::rejected);
    EXPECT_TRUE(wrongPassword.message.startsWith(u"Authentication Failure"_s));

    struct FaultRow {
        Fault fault;
        QString message;
    };
    // These are failures of the exchange, not verdicts on the submission, hence failed and not
    // rejected. The stall row has no text to compare, since an empty prefix matches any message;
    // what it checks is that the timeout ends the wait as a failure.
    for (const FaultRow& row : {FaultRow{Fault::serverError, u"HTTP 500: Internal Server Error"_s},
             FaultRow{Fault::unavailable, u"HTTP 503: Service Unavailable"_s}, FaultRow{Fault::malformed, u"HMRC's answer is not XML"_s},
             FaultRow{Fault::stall, QString()}}) {
        // The fault is set again for every row, as it applies to the next submission alone.
        engine->faultNext(u"submit"_s, row.fault);
        const RtiAnswer answer = submit(body);
        EXPECT_EQ(answer.kind, Kind::failed);
        EXPECT_TRUE(answer.message.startsWith(row.message)) << answer.message.toStdString();
    }

    HmrcRtiOptions plain;
    plain.testEngine = QUrl(u"http://127.0.0.1:9"_s);
    plain.network = &test::testNetwork();
    plain.secrets = secrets;
    const qsizetype heard = engine->received().size();
    // The temporary service lives until the end of this full expression, so it outlasts the await.
    // Its engine address is plain http, which must be refused with a message naming https.
    const RtiAnswer refused = await(HmrcRtiService(plain).submitFps(body, {u"GG-USER"_s, u"s3cret pass"_s}, u"AB"_s, true));
    EXPECT_EQ(refused.kind, Kind::failed);
    EXPECT_TRUE(refused.message.contains(u"only over https"_s));
    EXPECT_EQ(engine->received().size(), heard);
}

TEST_F(HmrcRtiServiceTest, TheCredentialsAreKeptAsAPairInTheSecureStore)
{
    // The store starts out empty for each test, and missing credentials come back as an empty
    // optional, not as a pair of empty texts.
    EXPECT_FALSE(await(service->credentials()).has_value());
    await(service->saveGovGatewayCredentials(u"GG-USER"_s, u"s3cret pass"_s));
    // Read from the store directly, so the check doesn't depend on the service reading back what
    // it wrote itself.
    EXPECT_EQ(await(secrets->read(HmrcRtiService::kPasswordKey)), u"s3cret pass"_s);
    EXPECT_EQ(await(service->credentials())->userId, u"GG-USER"_s);
    await(service->clearGovGatewayCredentials());
    // This call gives each half as its own optional, so a clear that removed only the user id or
    // only the password would be noticed.
    const auto [userId, password] = await(service->loadGovGatewayCredentials());
    EXPECT_FALSE(userId.has_value());
    EXPECT_FALSE(password.has_value());
}

} // namespace
