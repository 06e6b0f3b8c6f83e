/*
 * Answers HTTP requests as an online store would, from data held in memory, with faults, delays
 * and rate limits that a test can set up. A request enters at handle(), which takes the lock,
 * checks the access token and passes it to the OAuth, GraphQL or REST handler. The GraphQL path
 * runs in a fixed order: parse, log, faults, idempotency, cost, hooks, resolver, stored reply,
 * lateness. The handlers share one fault list, whose entries are used up as they match, and one
 * point bucket that refills with the clock. Seeding and stock helpers write to the same data that
 * the resolver reads.
 */
#include "fakes/fake_shopify_store.h"

#include "fakes/fake_shopify_resolver.h"
#include "fakes/mini_graphql.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace ravelin::fakes {

namespace {

// Compared with the requested cost of one operation, whatever the bucket holds: 1000 passes and
// 1001 is refused.
constexpr double kSingleQueryMaximum = 1000;

ScriptedReply jsonReply(int status, const QJsonObject& body)
{
    return ScriptedReply::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// With an empty code the extensions member is left out altogether, so a client that reads
// extensions.code finds nothing for plain errors.
QJsonObject errorObject(const QString& message, const QString& code = {})
{
    QJsonObject error{{QStringLiteral("message"), message}};
    if (!code.isEmpty())
        error.insert(QStringLiteral("extensions"), QJsonObject{{QStringLiteral("code"), code}});
    return error;
}

// The mutations whose description documents the idempotency key, and those of them
// that require it in this API version.
const QStringList kIdempotentRequired{QStringLiteral("inventoryActivate"), QStringLiteral("inventoryAdjustQuantities"),
    QStringLiteral("inventorySetQuantities"), QStringLiteral("inventoryMoveQuantities"),
    QStringLiteral("inventorySetOnHandQuantities"), QStringLiteral("locationActivate"),
    QStringLiteral("locationDeactivate"), QStringLiteral("refundCreate")};
// These accept the directive but also run without it. A mutation in neither list is refused when
// it carries the directive.
const QStringList kIdempotentOptional{QStringLiteral("appUsageRecordCreate"), QStringLiteral("orderCreateMandatePayment"),
    QStringLiteral("subscriptionBillingAttemptCreate")};

} // namespace

// The server starts as a child of this object and calls back into handle(). The clock must run
// before any refill, since refills are measured from its elapsed time.
FakeShopifyStore::FakeShopifyStore(QObject* parent, quint16 port) : QObject(parent)
{
    server_ = new RawHttpServer([this](const ReceivedRequest& r) { return handle(r); }, this, port);
    clock_.start();
}

// Without its own thread the server is deleted as a child of this object. With one, it has to be
// deleted on the thread it lives on, and the blocking call makes sure that is done before the
// event loop is told to quit. This must therefore not run on the server's thread, where the
// blocking call would deadlock. The wait() matters because destroying a QThread that is still
// running aborts the program.
FakeShopifyStore::~FakeShopifyStore()
{
    if (!thread_)
        return;
    QMetaObject::invokeMethod(server_, [server = server_] { delete server; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

// Moves the server to a thread of its own, so that requests are answered while the calling thread
// is blocked. A second call does nothing.
void FakeShopifyStore::answerOnOwnThread()
{
    if (thread_)
        return;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("fake-online-store"));
    // Qt refuses to move an object that has a parent, so the parent goes first. From here on the
    // destructor has to delete the server itself.
    server_->setParent(nullptr);
    server_->moveToThread(thread_.get());
    thread_->start();
}

QUrl FakeShopifyStore::baseUrl() const { return server_->baseUrl(); }
quint16 FakeShopifyStore::port() const { return server_->port(); }

QString FakeShopifyStore::addLocation(const QString& name, bool active, const QString& city)
{
    return data_.addLocation(name, active, city);
}

QString FakeShopifyStore::addProduct(
    const QString& title, const QStringList& variantPrices, const QString& status, const QStringList& tags)
{
    return data_.addProduct(title, variantPrices, status, tags);
}

// These hand out references into the store's own data, so a test changes what later answers show
// by writing through them.
FakeShopifyStore::Product& FakeShopifyStore::product(const QString& id) { return data_.products[id]; }
FakeShopifyStore::Variant& FakeShopifyStore::variant(const QString& id) { return data_.variants[id]; }
FakeShopifyStore::Item& FakeShopifyStore::item(const QString& id) { return data_.items[id]; }

void FakeShopifyStore::stock(const QString& itemId, const QString& locationId, qint64 available)
{
    data_.stock(itemId, locationId, available);
}

// The key is given without its namespace: "size" is kept as "custom.size".
void FakeShopifyStore::setMetafield(const QString& productId, const QString& key, const QString& type, const QString& value)
{
    data_.products[productId].metafields.insert(QStringLiteral("custom.") + key, {type, value});
}

QString FakeShopifyStore::addPublication(const QString& name) { return data_.addPublication(name); }

QString FakeShopifyStore::addOrder(Order order, const QString& locationId)
{
    return data_.addOrder(std::move(order), locationId);
}

// The caller writes through the reference after this returns, where the write can't be noticed, so
// the change is announced beforehand.
FakeShopifyStore::Order& FakeShopifyStore::order(const QString& id)
{
    data_.ordersChanged();
    return data_.orders[id];
}

FakeShopifyStore::FulfillmentOrder& FakeShopifyStore::fulfillmentOrder(const QString& id)
{
    return data_.fulfillmentOrders[id];
}

// Reserves stock for an order: units move from available to committed and onHand stays. With 10
// available and 10 on hand, an order of 3 leaves 7 available, 3 committed and 10 on hand. Nothing
// stops available from going below zero.
void FakeShopifyStore::createOrder(const QString& itemId, const QString& locationId, qint64 quantity)
{
    Level& level = data_.items[itemId].levels[locationId];
    level.available -= quantity;
    level.committed += quantity;
}

// Ships what createOrder() reserved, so available is left alone. Continuing from 7 available, 3
// committed and 10 on hand, fulfilling 3 gives 7, 0 and 7.
void FakeShopifyStore::fulfilOrder(const QString& itemId, const QString& locationId, qint64 quantity)
{
    Level& level = data_.items[itemId].levels[locationId];
    level.committed -= quantity;
    level.onHand -= quantity;
}

// An id or creation time the caller set is kept; only blanks are filled in. The id returned is the
// one to use for later lookups.
QString FakeShopifyStore::addCustomer(Customer customer)
{
    if (customer.id.isEmpty())
        customer.id = data_.nextId(QStringLiteral("Customer"));
    if (customer.createdAt.isEmpty())
        customer.createdAt = QStringLiteral("2025-01-01T09:00:00Z");
    data_.customers.append(customer);
    return customer.id;
}

// Adds the seed's records to whatever the store already holds. Locations come before products
// because a variant's stock refers to them by name. Shop values and the token are replaced only
// where the seed has the key.
void FakeShopifyStore::loadSeed(const QJsonObject& seed)
{
    if (seed.contains(QLatin1String("accessToken")))
        accessToken_ = seed.value(QLatin1String("accessToken")).toString();
    const QJsonObject shop = seed.value(QLatin1String("shop")).toObject();
    if (shop.contains(QLatin1String("name")))
        data_.shop.name = shop.value(QLatin1String("name")).toString();
    if (shop.contains(QLatin1String("myshopifyDomain")))
        data_.shop.domain = shop.value(QLatin1String("myshopifyDomain")).toString();
    if (shop.contains(QLatin1String("address")))
        data_.shop.address = shop.value(QLatin1String("address")).toObject();
    // Only locations from this seed can be named in a variant's stock. If two share a name, the
    // later one receives it.
    QHash<QString, QString> locationByName;
    for (const QJsonValue& l : seed.value(QLatin1String("locations")).toArray()) {
        const QJsonObject o = l.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        locationByName.insert(name, addLocation(name, o.value(QLatin1String("isActive")).toBool(true),
                                        o.value(QLatin1String("city")).toString()));
    }
    for (const QJsonValue& p : seed.value(QLatin1String("publications")).toArray())
        addPublication(p.toString());
    for (const QJsonValue& p : seed.value(QLatin1String("products")).toArray()) {
        const QJsonObject o = p.toObject();
        QStringList prices;
        const QJsonArray variants = o.value(QLatin1String("variants")).toArray();
        // A variant without a text price still adds "0.00", which keeps the prices in step with
        // the variants, and the second loop over them pairs the two by index.
        for (const QJsonValue& v : variants)
            prices.append(v.toObject().value(QLatin1String("price")).toString(QStringLiteral("0.00")));
        QStringList tags;
        for (const QJsonValue& t : o.value(QLatin1String("tags")).toArray())
            tags.append(t.toString());
        const QString id = addProduct(o.value(QLatin1String("title")).toString(), prices,
            o.value(QLatin1String("status")).toString(QStringLiteral("ACTIVE")), tags);
        Product& product = data_.products[id];
        product.vendor = o.value(QLatin1String("vendor")).toString();
        product.productType = o.value(QLatin1String("productType")).toString();
        product.descriptionHtml = o.value(QLatin1String("descriptionHtml")).toString();
        const QJsonObject metafields = o.value(QLatin1String("metafields")).toObject();
        for (auto it = metafields.begin(); it != metafields.end(); ++it) {
            const QJsonObject m = it.value().toObject();
            setMetafield(id, it.key(), m.value(QLatin1String("type")).toString(), m.value(QLatin1String("value")).toString());
        }
        for (qsizetype i = 0; i < variants.size(); ++i) {
            const QJsonObject v = variants[i].toObject();
            // Relies on variantIds following the order of the prices passed to addProduct().
            Variant& variant = data_.variants[product.variantIds[i]];
            // Without a title in the seed, the variant keeps the one addProduct() left it with.
            if (v.contains(QLatin1String("title")))
                variant.title = v.value(QLatin1String("title")).toString();
            variant.sku = v.value(QLatin1String("sku")).toString();
            variant.barcode = v.value(QLatin1String("barcode")).toString();
            // A JSON null or number is passed over, so the compare-at price stays as it was rather
            // than becoming an empty text. The cost below is treated likewise.
            if (v.value(QLatin1String("compareAtPrice")).isString())
                variant.compareAtPrice = v.value(QLatin1String("compareAtPrice")).toString();
            Item& item = data_.items[variant.itemId];
            if (v.value(QLatin1String("cost")).isString())
                item.cost = v.value(QLatin1String("cost")).toString();
            const QJsonObject stockByName = v.value(QLatin1String("stock")).toObject();
            for (auto it = stockByName.begin(); it != stockByName.end(); ++it)
                stock(variant.itemId, locationByName.value(it.key()), it.value().toInteger());
        }
    }
}

// Starts with a full bucket and moves the refill mark to now, so time that passed under the
// earlier settings earns no points at the new rate.
void FakeShopifyStore::setBudget(double maximumAvailable, double restoreRate)
{
    maximumAvailable_ = maximumAvailable;
    restoreRate_ = restoreRate;
    available_ = maximumAvailable;
    lastRefillMs_ = clock_.elapsed() * clockScale_ + clockOffsetMs_;
}

// Credits the points earned since the last call, up to the maximum. At a rate of 50 per second,
// 2000 ms turn 100 points into 200. Store time is the real clock times a scale plus an offset, so
// with a scale of 10 those 2000 ms pass in 200 real ones.
void FakeShopifyStore::refill()
{
    const double now = clock_.elapsed() * clockScale_ + clockOffsetMs_;
    available_ = std::min(maximumAvailable_, available_ + (now - lastRefillMs_) / 1000.0 * restoreRate_);
    lastRefillMs_ = now;
}

double FakeShopifyStore::currentlyAvailable()
{
    refill();
    return available_;
}

QJsonObject FakeShopifyStore::costExtension(double requested, double actual)
{
    return QJsonObject{{QStringLiteral("cost"),
        QJsonObject{{QStringLiteral("requestedQueryCost"), requested}, {QStringLiteral("actualQueryCost"), actual},
            {QStringLiteral("throttleStatus"),
                QJsonObject{{QStringLiteral("maximumAvailable"), maximumAvailable_},
                    {QStringLiteral("currentlyAvailable"), std::floor(available_)},
                    {QStringLiteral("restoreRate"), restoreRate_}}}}}};
}

void FakeShopifyStore::inject(Fault fault) { faults_.append(std::move(fault)); }

// The names hold the operation's name and its root fields, and a hook may match either, but runs
// once even if both match. Order changes are announced after each hook, since it may have written
// to the data.
void FakeShopifyStore::runHooks(const QStringList& names, Phase phase)
{
    // A hook may add hooks; those run from the next request on.
    const QList<OperationHook> hooks = operationHooks_;
    for (const OperationHook& h : hooks) {
        if (h.phase == phase && names.contains(h.operation)) {
            h.hook();
            data_.ordersChanged();
        }
    }
}

// Holds back the next `count` answers to an operation and lets them go together. With a count of
// 2, the first answer waits at the gate; the second brings the counter to 0 and opens it for both.
void FakeShopifyStore::holdAnswersUntil(const QString& operation, int count)
{
    heldAnswers_.append({operation, count, std::make_shared<ReplyGate>()});
}

// Releases just the entries that wait for this call; the others open by themselves when their
// count runs out.
void FakeShopifyStore::openHeldAnswers()
{
    for (const HeldAnswers& held : std::as_const(heldAnswers_)) {
        if (held.untilOpened && !held.gate->isOpen())
            held.gate->open();
    }
}

// The two lists work independently, so one answer can be both gated and delayed. From each list at
// most one entry applies, the first that matches.
void FakeShopifyStore::delayIfLate(const QStringList& names, ScriptedReply& reply)
{
    for (qsizetype i = 0; i < heldAnswers_.size(); ++i) {
        // A spent entry stays, keeping its gate alive for the answers behind it.
        HeldAnswers& held = heldAnswers_[i];
        // Passing over spent entries lets a later hold on the same operation take its turn.
        if (held.remaining <= 0 || !names.contains(held.operation))
            continue;
        reply.gate = held.gate;
        // Opened once this last answer is queued behind the gate too.
        if (--held.remaining == 0 && !held.untilOpened)
            QTimer::singleShot(0, held.gate.get(), &ReplyGate::open);
        break;
    }
    for (qsizetype i = 0; i < lateAnswers_.size(); ++i) {
        LateAnswer& late = lateAnswers_[i];
        if (!names.contains(late.operation))
            continue;
        reply.delayMs = late.delayMs;
        reply.hangUp = late.hangUp;
        // Removing the entry leaves `late` dangling and shifts the indexes, so the function has to
        // return straight after.
        if (--late.times <= 0)
            lateAnswers_.removeAt(i);
        return;
    }
}

void FakeShopifyStore::clearLog()
{
    operations_.clear();
    bodies_.clear();
}

// Picks the reply for the first fault that fits, or nothing if the request should go ahead. The
// key is the operation's key followed by its root fields, such as "Save|refundCreate", and a
// fault's match has to equal one of those parts; an empty match fits any request.
std::optional<ScriptedReply> FakeShopifyStore::takeFault(
    const QString& key, const QJsonObject& cost, bool replayed, const QStringList& responseKeys)
{
    for (qsizetype i = 0; i < faults_.size(); ++i) {
        Fault& f = faults_[i];
        if (f.kind == Fault::Kind::Slow || (!f.match.isEmpty() && !key.split(u'|').contains(f.match)))
            continue;
        // A replayed mutation has already run and its stored answer stands, so the user errors
        // stay queued for a request that would really execute.
        if (replayed && f.kind == Fault::Kind::UserErrors)
            continue;
        // The first fitting fault decides even while it is skipping, so faults behind it don't get
        // a look. With skip 1 and times 1, the first request passes, the second fails and the
        // third passes.
        if (f.skip > 0) {
            --f.skip;
            return std::nullopt;
        }
        // Copied because removeAt() below may destroy the entry that `f` refers to.
        const Fault fault = f;
        if (--f.times <= 0)
            faults_.removeAt(i);
        ScriptedReply reply;
        switch (fault.kind) {
        case Fault::Kind::HttpStatus:
            reply = ScriptedReply::json(fault.status, R"({"errors":"Internal error"})");
            break;
        case Fault::Kind::GraphqlErrors: {
            QJsonArray errors;
            for (const QString& m : fault.messages)
                errors.append(errorObject(m));
            QJsonObject body{{QStringLiteral("errors"), errors}};
            // Sends errors and data together, which GraphQL allows, so a client can't take the
            // presence of data as success.
            if (fault.withData)
                body.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("shop"), QJsonObject()}});
            reply = jsonReply(200, body);
            break;
        }
        case Fault::Kind::Throttled:
            // Counted together with the real throttling in handleGraphql().
            ++throttledReplies_;
            reply = jsonReply(200, QJsonObject{{QStringLiteral("errors"),
                                                   QJsonArray{errorObject(QStringLiteral("Throttled"), QStringLiteral("THROTTLED"))}},
                                       {QStringLiteral("extensions"), cost}});
            break;
        case Fault::Kind::UserErrors: {
            QJsonArray errors;
            for (const QString& m : fault.messages)
                errors.append(QJsonObject{{QStringLiteral("field"), QJsonValue::Null}, {QStringLiteral("message"), m}});
            // Each root field of the request answers with the errors.
            QJsonObject data;
            // Response keys carry any aliases, which is where the client looks for its payloads.
            // Without them the root names serve, after mid(1) drops the operation's key in front.
            for (const QString& root : responseKeys.isEmpty() ? key.split(u'|').mid(1) : responseKeys)
                data.insert(root, QJsonObject{{QStringLiteral("userErrors"), errors}});
            reply = jsonReply(200, QJsonObject{{QStringLiteral("data"), data},
                                       {QStringLiteral("extensions"), cost}});
            break;
        }
        case Fault::Kind::Drop:
            reply = ScriptedReply::json(200, QByteArray(4096, ' '));
            reply.dropAfterHeaders = true;
            break;
        case Fault::Kind::Silent:
            reply.silent = true;
            break;
        // The loop above passes over slow faults; handle() applies them once the answer exists.
        case Fault::Kind::Slow:
            break;
        // The status is 200 but the JSON stops in the middle of an object, so the failure shows
        // only on parsing.
        case Fault::Kind::Malformed:
            reply = ScriptedReply::json(200, "{\"data\": {\"shop\": ");
            break;
        case Fault::Kind::Body:
            reply = ScriptedReply::json(200, fault.body);
            break;
        }
        return reply;
    }
    return std::nullopt;
}

// The lock is held until the reply is returned, so hooks and the onAnswered_ callback run under it
// too. OAuth comes before the token check because a client that asks for a token doesn't have one
// yet.
ScriptedReply FakeShopifyStore::handle(const ReceivedRequest& request)
{
    const QMutexLocker locker(&lock_);
    const QString path = request.path();
    ScriptedReply reply;
    if (path.startsWith(QLatin1String("/admin/oauth/")))
        reply = handleOAuth(request);
    else if (request.header("X-Shopify-Access-Token") != accessToken_.toUtf8())
        reply = ScriptedReply::json(401, R"x({"errors":"[API] Invalid API key or access token (unrecognized login or wrong password)"})x");
    else if (path == QLatin1String("/admin/api/2026-04/graphql.json") && request.method == "POST")
        reply = handleGraphql(request);
    else if (path.startsWith(QLatin1String("/admin/api/2026-04/")) && request.method == "GET")
        reply = handleRest(request);
    else
        reply = ScriptedReply::json(404, R"({"errors":"Not Found"})");
    // Slow faults delay whatever the answer is.
    for (qsizetype i = 0; i < faults_.size(); ++i) {
        // An operation is recognised by the last logged key, which handleGraphql() has just added.
        // On an empty log value() gives an empty string instead of reading out of range.
        if (faults_[i].kind == Fault::Kind::Slow && (faults_[i].match.isEmpty() || faults_[i].match == path
                                                        || operations_.value(operations_.size() - 1) == faults_[i].match)) {
            // A slow fault's skip lets so many of its answers through on time first.
            if (faults_[i].skip > 0) {
                --faults_[i].skip;
                break;
            }
            // Replaces a delay that delayIfLate() may have set on the same answer.
            reply.delayMs = faults_[i].delayMs;
            if (--faults_[i].times <= 0)
                faults_.removeAt(i);
            break;
        }
    }
    // Runs before the reply goes out, so what the callback changes is in place by the time the
    // client reads its answer.
    if (onAnswered_) {
        onAnswered_(operations_.value(operations_.size() - 1));
        data_.ordersChanged();
    }
    return reply;
}

// Writes nothing unless the environment variable names a directory. Each process appends to a file
// named by its process id, so parallel runs don't mix. Writing the body as compact JSON puts each
// request on one line, as the format needs.
void FakeShopifyStore::logBody(const QByteArray& body) const
{
    const QString dir = qEnvironmentVariable("RAVELIN_GRAPHQL_LOG_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(QStringLiteral("%1.jsonl").arg(QCoreApplication::applicationPid())));
    if (file.open(QIODevice::Append))
        file.write(QJsonDocument::fromJson(body).toJson(QJsonDocument::Compact) + '\n');
}

ScriptedReply FakeShopifyStore::handleGraphql(const ReceivedRequest& request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString document = body.value(QLatin1String("query")).toString();
    const QJsonObject variables = body.value(QLatin1String("variables")).toObject();
    gql::Operation op;
    try {
        op = gql::parse(document);
    } catch (const gql::SyntaxError& e) {
        // Returns before logging, so a document that can't be parsed uses up no fault and costs no
        // points.
        return jsonReply(200, QJsonObject{{QStringLiteral("errors"), QJsonArray{errorObject(QString::fromStdString(e.what()))}}});
    }
    const QString root = op.selections.isEmpty() ? QString() : op.selections.first().name;
    // An anonymous operation is known by its first root field.
    const QString key = op.name.isEmpty() ? root : op.name;
    QStringList roots, responseKeys;
    for (const gql::Selection& field : op.selections) {
        roots.append(field.name);
        responseKeys.append(field.responseKey());
    }
    // Logged before faults and limits apply, so refused attempts and retries appear in the log as
    // well.
    operations_.append(key);
    bodies_.append(body);
    logBody(request.body);

    FakeShopifyResolver resolver(data_, variables);
    const double requested = resolver.requestedCost(op);
    refill();
    // Only looks whether a key already has a stored answer, because takeFault() needs to know. The
    // replay itself comes later, so other kinds of fault can still hit a repeated request.
    bool replayed = false;
    if (op.type == QLatin1String("mutation")) {
        for (const gql::Selection& field : op.selections) {
            const gql::Directive* directive = field.directive(QStringLiteral("idempotent"));
            if (directive && !directive->arguments.isEmpty())
                replayed = replayed || idempotentReplies_.contains(directive->arguments.first().second.literal.toString());
        }
    }
    // A fault answers before anything runs: the data is unchanged, no points are taken and no
    // idempotency key is stored. A retry with the same key then executes as if for the first time.
    if (std::optional<ScriptedReply> fault = takeFault(key + u'|' + roots.join(u'|'), costExtension(requested, 0), replayed, responseKeys))
        return *fault;

    // These checks come before the cost checks, so a replay takes no points and can't be
    // throttled.
    if (op.type == QLatin1String("mutation")) {
        for (const gql::Selection& field : op.selections) {
            const gql::Directive* directive = field.directive(QStringLiteral("idempotent"));
            const bool supported = kIdempotentRequired.contains(field.name) || kIdempotentOptional.contains(field.name);
            if (directive && !supported)
                return jsonReply(200, QJsonObject{{QStringLiteral("errors"),
                                          QJsonArray{errorObject(QStringLiteral("The @idempotent directive is not supported "
                                                                                "on the %1 mutation.")
                                                                     .arg(field.name))}}});
            if (!directive && kIdempotentRequired.contains(field.name))
                return jsonReply(200, QJsonObject{{QStringLiteral("errors"),
                                          QJsonArray{errorObject(QStringLiteral("The %1 mutation requires an idempotency "
                                                                                "key (@idempotent(key:)).")
                                                                     .arg(field.name))}}});
            if (directive) {
                const QString idempotencyKey =
                    directive->arguments.isEmpty() ? QString() : directive->arguments.first().second.literal.toString();
                // The stored text goes back unchanged, including the cost figures of the first
                // run. Neither the resolver nor the hooks run again. In an operation with several
                // mutations, one known key is enough to replay the whole answer.
                if (const auto it = idempotentReplies_.constFind(idempotencyKey); it != idempotentReplies_.constEnd()) {
                    // A replayed answer is late or lost like any other.
                    ScriptedReply answer = ScriptedReply::json(200, *it);
                    delayIfLate(QStringList{op.name} + roots, answer);
                    return answer;
                }
            }
        }
    }

    // Checked ahead of the bucket because waiting would not help such a query. It isn't counted as
    // throttled.
    if (requested > kSingleQueryMaximum) {
        return jsonReply(200,
            QJsonObject{{QStringLiteral("errors"),
                QJsonArray{errorObject(QStringLiteral("Query cost is %1, which exceeds the single query max cost limit (%2).")
                                           .arg(requested)
                                           .arg(kSingleQueryMaximum),
                    QStringLiteral("MAX_COST_EXCEEDED"))}}});
    }
    // A refused request leaves the bucket as it was. With 40 points left and 52 requested, a rate
    // of 50 per second makes the same request pass after 0.24 seconds.
    if (available_ < requested) {
        ++throttledReplies_;
        return jsonReply(200, QJsonObject{{QStringLiteral("errors"),
                                              QJsonArray{errorObject(QStringLiteral("Throttled"), QStringLiteral("THROTTLED"))}},
                                  {QStringLiteral("extensions"), costExtension(requested, 0)}});
    }
    // The full estimate is taken up front and the unused part given back after the run. From 1000
    // points, a request for 100 that turns out to cost 12 leaves 900, then 988.
    available_ -= requested;

    QStringList names{op.name};
    for (const gql::Selection& field : op.selections)
        names.append(field.name);
    QJsonObject reply;
    if (op.type == QLatin1String("mutation"))
        data_.ordersChanged();
    // Reached only by requests that will execute; faults, replays and throttled requests have
    // returned by now.
    runHooks(names, Phase::Before);
    try {
        const QJsonObject data = resolver.execute(op);
        const double actual = resolver.actualCost(op, data);
        available_ = std::min(maximumAvailable_, available_ + requested - actual);
        chargedPoints_ += actual;
        reply = QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("extensions"), costExtension(requested, actual)}};
    } catch (const FakeShopifyResolver::QueryError& e) {
        // A rejected document gets its whole estimate back and adds nothing to the charged total.
        // Returning here also skips the stored reply and the After hooks.
        available_ = std::min(maximumAvailable_, available_ + requested);
        return jsonReply(200, QJsonObject{{QStringLiteral("errors"), QJsonArray{errorObject(e.message)}}});
    }
    const QByteArray text = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    if (op.type == QLatin1String("mutation")) {
        for (const gql::Selection& field : op.selections) {
            // Stored before the answer can be delayed or lost, so a client that lost it gets this
            // same text when it retries with the key. An answer that carries user errors is stored
            // too.
            if (const gql::Directive* directive = field.directive(QStringLiteral("idempotent")); directive && !directive->arguments.isEmpty())
                idempotentReplies_.insert(directive->arguments.first().second.literal.toString(), text);
        }
    }
    runHooks(names, Phase::After);
    ScriptedReply answer = ScriptedReply::json(200, text);
    // Comes after the data has changed: a hang-up here loses the answer but not its effect.
    delayIfLate(names, answer);
    return answer;
}

ScriptedReply FakeShopifyStore::handleRest(const ReceivedRequest& request)
{
    const QString path = request.path().mid(QStringLiteral("/admin/api/2026-04").size());
    const QUrlQuery query(request.url());
    for (qsizetype i = 0; i < faults_.size(); ++i) {
        // A copy, since the entry may be removed before its status or body is used. In this
        // handler a fault's match is the path without the API prefix, such as
        // "/shopify_payments/payouts.json".
        const Fault f = faults_[i];
        if ((f.kind != Fault::Kind::HttpStatus && f.kind != Fault::Kind::Body) || f.match != path)
            continue;
        if (--faults_[i].times <= 0)
            faults_.removeAt(i);
        if (f.kind == Fault::Kind::Body)
            return ScriptedReply::json(200, f.body);
        return ScriptedReply::json(f.status, R"({"errors":"refused"})");
    }
    const auto page = [&](const QList<QJsonObject>& entries, const QString& key) {
        const int asked = query.queryItemValue(QStringLiteral("limit")).toInt();
        // A limit that is absent, zero, negative or not a number becomes 50.
        const qsizetype limit = asked > 0 ? asked : 50;
        QJsonArray list;
        for (qsizetype i = 0; i < std::min(limit, entries.size()); ++i)
            list.append(entries[i]);
        ScriptedReply reply = jsonReply(200, QJsonObject{{key, list}});
        // The Link header appears only when entries are left over. With 120 entries and a limit of
        // 50 it carries limit=50 and page_info=after-50; with exactly 50 entries there is none.
        if (entries.size() > limit) {
            QUrl next = baseUrl().resolved(QUrl(QString::fromLatin1(request.target)));
            // Replaces the whole query, so filters such as payout_id don't carry over into the
            // link.
            next.setQuery(QStringLiteral("limit=%1&page_info=after-%2").arg(limit).arg(limit));
            reply.headers.append(qMakePair(QByteArray("Link"), "<" + next.toEncoded() + ">; rel=\"next\""));
        }
        return reply;
    };
    if (path == QLatin1String("/shopify_payments/payouts.json"))
        return page(payouts_, QStringLiteral("payouts"));
    // An unknown payout gives an empty list with status 200, not a 404.
    if (path == QLatin1String("/shopify_payments/balance/transactions.json"))
        return page(balanceTransactions_.value(query.queryItemValue(QStringLiteral("payout_id"))),
            QStringLiteral("transactions"));
    return ScriptedReply::json(404, R"({"errors":"Not Found"})");
}

ScriptedReply FakeShopifyStore::handleOAuth(const ReceivedRequest& request)
{
    if (request.path() != QLatin1String("/admin/oauth/access_token") || request.method != "POST")
        return ScriptedReply::json(404, R"({"errors":"Not Found"})");
    for (qsizetype i = 0; i < faults_.size(); ++i) {
        const Fault f = faults_[i];
        if (f.match != QLatin1String("access_token"))
            continue;
        // The entry goes at its first use, whatever its times count. Apart from a silent fault,
        // the messages become the body as plain text, not wrapped in an errors object.
        faults_.removeAt(i);
        if (f.kind == Fault::Kind::Silent) {
            ScriptedReply silent;
            silent.silent = true;
            return silent;
        }
        ScriptedReply reply = ScriptedReply::json(f.status, f.messages.join(u' ').toUtf8());
        return reply;
    }
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (body.value(QLatin1String("code")).toString() != issuedCode())
        return ScriptedReply::json(400, R"({"error":"invalid_request","error_description":"The authorization code was not found or was already used"})");
    // This is the same token that handle() compares with the request header, so the client's next
    // calls are let in.
    return jsonReply(200, QJsonObject{{QStringLiteral("access_token"), accessToken_},
                              {QStringLiteral("scope"), QStringLiteral("read_products,write_products")}});
}

// Plays the part of a shop owner who accepts the app: takes the authorize URL and returns the
// redirect that would follow, signed with the client's secret. The state is echoed unchanged so
// the client can match the answer to its request.
QUrl FakeShopifyStore::approve(const QUrl& authorizeUrl, const QString& clientSecret) const
{
    const QUrlQuery asked(authorizeUrl);
    QList<QPair<QString, QString>> params{{QStringLiteral("code"), issuedCode()},
        {QStringLiteral("host"), QString::fromLatin1(QByteArray("admin.shopify.com/store/kestrel-test").toBase64())},
        {QStringLiteral("shop"), authorizeUrl.host()},
        {QStringLiteral("state"), asked.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded)},
        {QStringLiteral("timestamp"), QStringLiteral("1767225600")}};
    // The signature covers the parameters in key order, joined as code=...&host=...&shop=... and
    // so on. The receiver sorts them the same way, so a parameter added above needs no particular
    // place in the list.
    std::sort(params.begin(), params.end());
    QStringList signedParts;
    for (const auto& [k, v] : params)
        signedParts.append(k + u'=' + v);
    const QByteArray hmac = QMessageAuthenticationCode::hash(
        signedParts.join(u'&').toUtf8(), clientSecret.toUtf8(), QCryptographicHash::Sha256)
                                .toHex();
    QUrlQuery back;
    // Encoding comes after signing, so the HMAC covers the plain values and a receiver has to
    // decode before it checks. The hmac itself is added last and is not part of what is signed.
    for (const auto& [k, v] : params)
        back.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
    back.addQueryItem(QStringLiteral("hmac"), QString::fromLatin1(hmac));
    QUrl redirect(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    // Any query already in the redirect address is replaced.
    redirect.setQuery(back);
    return redirect;
}

} // namespace ravelin::fakes
