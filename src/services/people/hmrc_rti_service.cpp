/*
 * Carries payroll submissions to HMRC's engine over HTTPS and turns whatever comes back into an
 * RtiAnswer. The submit, poll, delete and list calls each build a GovTalk message and pass it to
 * exchange(), which posts it and has answerOf() interpret the reply. Errors of the platform's
 * Error type met while sending or reading become answers of kind failed instead of leaving the
 * call. The Government Gateway sign-in is kept in the secure store, and settingsProblem() tells
 * beforehand what configuration still stands in the way of a submission.
 */
#include "services/people/hmrc_rti_service.h"

#include "platform/http_client.h"
#include "platform/ids.h"
#include "platform/secure_store.h"

namespace ravelin {

namespace {

// 4,194,304 bytes, the limit on the reply's body that exchange() gives the HTTP client.
constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
constexpr int kDefaultPollSeconds = 10;

bool isHttpsAddress(const QUrl& address)
{
    return address.isValid() && address.scheme() == u"https" && !address.host().isEmpty();
}

// Drops one trailing slash from the base before joining, since `path` brings its own: a base path
// of /rti or /rti/ with /poll gives /rti/poll both times.
QUrl withPath(QUrl base, const QString& path)
{
    QString joined = base.path();
    if (joined.endsWith(u'/'))
        joined.chop(1);
    base.setPath(joined + path);
    return base;
}

// Status 0 means that no HTTP reply was had, as when the address was refused or the sending
// failed; otherwise it is the reply's own status, with its text in rawResponse.
RtiAnswer failedAnswer(QString message, int status = 0, QString raw = {})
{
    RtiAnswer answer;
    answer.kind = RtiAnswer::Kind::failed;
    answer.message = std::move(message);
    answer.status = status;
    answer.rawResponse = std::move(raw);
    return answer;
}

RtiAnswer answerOf(int status, const QByteArray& body)
{
    const QString raw = QString::fromUtf8(body);
    GovTalk::Answer read;
    // A reply that cannot be read as GovTalk keeps its raw text in the failed answer, so it can
    // still be looked at.
    try {
        read = GovTalk::readAnswer(body);
    } catch (const Error& e) {
        return failedAnswer(e.message(), status, raw);
    }
    RtiAnswer answer;
    answer.status = status;
    answer.rawResponse = raw;
    answer.correlationId = read.correlationId;
    if (read.responseEndPoint)
        answer.responseEndPoint = QUrl(*read.responseEndPoint);
    // An answer that names no interval gets 10 seconds, so the caller always has a number to wait
    // by.
    answer.pollInterval = read.pollInterval.value_or(kDefaultPollSeconds);
    answer.records = read.records;
    // The qualifier settles the kind, and only a response also needs the function: "list" makes it
    // listed, and any other, such as "submit" or "delete", accepted. Rejected means that the
    // engine itself answered with an error, while failed means that no usable answer was had.
    if (read.qualifier == u"acknowledgement") {
        answer.kind = RtiAnswer::Kind::acknowledged;
    } else if (read.qualifier == u"response") {
        answer.kind = read.function == u"list" ? RtiAnswer::Kind::listed : RtiAnswer::Kind::accepted;
        answer.message = read.message.value_or(QString());
    } else if (read.qualifier == u"error") {
        answer.kind = RtiAnswer::Kind::rejected;
        answer.message = read.errorTexts.isEmpty() ? HmrcRtiService::kRejected : read.errorTexts.join(QStringLiteral("; "));
    } else {
        // A missing qualifier ends here too. The answer is made anew, so the correlation id and
        // records read above are not passed on.
        return failedAnswer(QStringLiteral("HMRC's answer could not be read: its qualifier is \"%1\".").arg(read.qualifier),
            status, raw);
    }
    return answer;
}

} // namespace

HmrcRtiService::HmrcRtiService(HmrcRtiOptions options) : options_(std::move(options)) {}

QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> HmrcRtiService::loadGovGatewayCredentials() const
{
    // The coroutine's own copy of the pointer keeps the store alive while it is suspended. Both
    // reads are created before either is awaited, so the second need not wait for the first.
    const std::shared_ptr<platform::SecureStore> secrets = options_.secrets;
    QCoro::Task<std::optional<QString>> userId = secrets->read(kUserIdKey);
    QCoro::Task<std::optional<QString>> password = secrets->read(kPasswordKey);
    std::optional<QString> user = co_await std::move(userId);
    std::optional<QString> secret = co_await std::move(password);
    co_return std::pair{std::move(user), std::move(secret)};
}

QCoro::Task<> HmrcRtiService::saveGovGatewayCredentials(QString userId, QString password) const
{
    const std::shared_ptr<platform::SecureStore> secrets = options_.secrets;
    QCoro::Task<> user = secrets->write(kUserIdKey, std::move(userId));
    QCoro::Task<> secret = secrets->write(kPasswordKey, std::move(password));
    co_await std::move(user);
    co_await std::move(secret);
}

QCoro::Task<> HmrcRtiService::clearGovGatewayCredentials() const
{
    const std::shared_ptr<platform::SecureStore> secrets = options_.secrets;
    QCoro::Task<> user = secrets->remove(kUserIdKey);
    QCoro::Task<> secret = secrets->remove(kPasswordKey);
    co_await std::move(user);
    co_await std::move(secret);
}

QCoro::Task<std::optional<GatewayCredentials>> HmrcRtiService::credentials() const
{
    const auto [userId, password] = co_await loadGovGatewayCredentials();
    // Half a sign-in counts as none: a missing or empty user id or password gives nullopt, so a
    // caller that gets a value has both.
    if (!userId || !password || userId->isEmpty() || password->isEmpty())
        co_return std::nullopt;
    co_return GatewayCredentials{*userId, *password};
}

// Gives the submission's XML as text without sending it. The password comes before the user id in
// the parameters, but GatewayCredentials takes the user id first, so the order is turned round in
// the call below.
QString HmrcRtiService::generateFpsXml(const PayrollRun& run, const QList<Employee>& employees, const PayrollConfig& config,
    const QString& password, const QString& userId, bool netPay, const QList<PayrollRun>& earlierRuns) const
{
    const FpsBody body = buildFpsBody(run, employees, config, netPay, earlierRuns);
    // A UUID's 36 characters less its four hyphens leave the 32 hexadecimal digits of a
    // transaction id. It is new on each call, so the same run gives a different text each time.
    const QString transactionId = platform::uuidV4().remove(u'-').toUpper();
    return QString::fromUtf8(
        GovTalk::submitRequest(body, {userId, password}, options_.channel, transactionId, config.useRtiTestEnvironment));
}

std::optional<QString> HmrcRtiService::settingsProblem(const PayrollConfig& config) const
{
    // The checks run in order and the first problem found is the one returned. This one must stay
    // first, as the next dereferences payeReference, which may be unset when RTI is not
    // configured.
    if (!config.isRtiConfigured())
        return kNotConfigured;
    if (!isSubmittablePayeReference(*config.payeReference))
        return QStringLiteral("The PAYE reference must be the tax office's three digits, \"/\" and the employer's "
                              "reference, such as 123/AB456.");
    // Only the engine that the configuration selects is checked, so an installation without a test
    // address can still submit live.
    if (!isHttpsAddress(engineFor(config.useRtiTestEnvironment))) {
        return config.useRtiTestEnvironment
            ? QStringLiteral("This installation has no https address for HMRC's test submission service.")
            : QStringLiteral("This installation has no https address for HMRC's submission service.");
    }
    if (options_.channel.uri.isEmpty() || options_.channel.product.isEmpty())
        return QStringLiteral("This installation has no HMRC vendor id and product name for payroll submissions.");
    return std::nullopt;
}

QUrl HmrcRtiService::engineFor(bool test) const { return test ? options_.testEngine : options_.liveEngine; }

QUrl HmrcRtiService::defaultPollAddress(bool test) const { return withPath(engineFor(test), QStringLiteral("/poll")); }

QCoro::Task<RtiAnswer> HmrcRtiService::exchange(QUrl url, QByteArray body) const
{
    // Checked here, before a request is made, because poll and delete bring an address from their
    // caller rather than from the options, and every message passes through this point.
    if (!isHttpsAddress(url))
        co_return failedAnswer(QStringLiteral("HMRC is reached only over https; %1 was not asked.").arg(url.toDisplayString()));
    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/xml; charset=UTF-8"}};
    request.body = std::move(body);
    // The same limit serves for a silent connection and for the whole exchange, so a reply that
    // keeps trickling in is also cut off at timeoutMs.
    request.idleTimeoutMs = options_.timeoutMs;
    request.totalTimeoutMs = options_.timeoutMs;
    request.maxBodyBytes = kMaxAnswerBytes;
    request.sendOnce = true;
    platform::HttpClient http(*options_.network, options_.tls);
    platform::HttpResponse response;
    try {
        response = co_await http.send(std::move(request));
    } catch (const Error& e) {
        co_return failedAnswer(e.message());
    }
    // Only 200 and 201 are read as GovTalk. Any other status is a failure whose body is kept as it
    // came, because it may be a plain error page.
    if (response.status != 200 && response.status != 201) {
        co_return failedAnswer(QStringLiteral("HTTP %1: %2").arg(response.status).arg(QString::fromUtf8(response.reason)),
            response.status, QString::fromUtf8(response.body));
    }
    co_return answerOf(response.status, response.body);
}

QCoro::Task<RtiAnswer> HmrcRtiService::submitFps(
    FpsBody body, GatewayCredentials credentials, QString transactionId, bool test) const
{
    const QUrl url = withPath(engineFor(test), QStringLiteral("/submission"));
    // The transaction id is the caller's, so it can be known before the sending and matched later
    // against the records of listFpsSubmissions.
    QByteArray request = GovTalk::submitRequest(body, credentials, options_.channel, transactionId, test);
    co_return co_await exchange(url, std::move(request));
}

// Every argument of an awaited call is named first: g++ 12 destroys the temporaries of a
// co_await expression twice.
QCoro::Task<RtiAnswer> HmrcRtiService::pollFps(QUrl endPoint, QString correlationId, bool test) const
{
    QByteArray request = GovTalk::pollRequest(correlationId, test);
    co_return co_await exchange(std::move(endPoint), std::move(request));
}

QCoro::Task<RtiAnswer> HmrcRtiService::deleteFpsAnswer(QUrl endPoint, QString correlationId, bool test) const
{
    QByteArray request = GovTalk::deleteRequest(correlationId, test);
    co_return co_await exchange(std::move(endPoint), std::move(request));
}

QCoro::Task<RtiAnswer> HmrcRtiService::listFpsSubmissions(GatewayCredentials credentials, bool test) const
{
    // The list goes to the same address as a submission; the engine tells them apart by the
    // function in the message, "list" or "submit".
    const QUrl url = withPath(engineFor(test), QStringLiteral("/submission"));
    QByteArray request = GovTalk::listRequest(credentials, test);
    co_return co_await exchange(url, std::move(request));
}

} // namespace ravelin
