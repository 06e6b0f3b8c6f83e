/*
 * Compares values exactly, records what listeners deliver and opens a store on fresh data for each
 * test. A comparison passes when sameValue() and sameTypes() both agree; otherwise describe()
 * spells out both sides. Commits and reads go through await(), so a test has their result before
 * its next line runs. SetUp() fixes the location that further instances of the same test open.
 */
#include "platform/document_store/store_suite/store_suite.h"

#include "platform/document_store/value_order.h"

#include <QVariantList>

using namespace ravelin::platform;

namespace ravelin::test {

// GoogleTest builds test names from this text, so a backend's name must be made of ASCII letters,
// digits or underscores.
std::string backendName(const ::testing::TestParamInfo<StoreBackend>& info) { return info.param.name; }

void PrintTo(const StoreBackend& backend, std::ostream* out) { *out << backend.name; }

namespace {

bool sameTypes(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        // The walk stops at the shorter list, so [1] and [1, 2] pass here, as do maps with
        // different keys below; those differences are left to sameValue().
        for (qsizetype i = 0; i < std::min(la.size(), lb.size()); ++i) {
            if (!sameTypes(la.at(i), lb.at(i)))
                return false;
        }
    }
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap ma = a.toMap();
        const QVariantMap mb = b.toMap();
        for (auto it = ma.cbegin(); it != ma.cend(); ++it) {
            if (mb.contains(it.key()) && !sameTypes(it.value(), mb.value(it.key())))
                return false;
        }
    }
    return true;
}

QString describe(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& e : v.toList())
            parts.append(describe(e));
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(it.key() + QStringLiteral(": ") + describe(it.value()));
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    case QMetaType::UnknownType:
        return QStringLiteral("(invalid)");
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        // The type name tells an int 5, shown as 5(int), from a qint64 5, shown as 5(qlonglong),
        // which would otherwise look the same in a failure.
        return v.toString() + u'(' + QString::fromLatin1(v.typeName()) + u')';
    }
}

} // namespace

::testing::AssertionResult identical(const QVariant& actual, const QVariant& expected)
{
    if (sameValue(actual, expected) && sameTypes(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(actual).toStdString() << "\n   expected "
                                         << describe(expected).toStdString();
}

std::unique_ptr<DocumentRecorder> record(DocumentStore& store, const QString& path)
{
    auto recorder = std::make_unique<DocumentRecorder>();
    // The callbacks keep this raw pointer, which stays good when the unique_ptr moves to the
    // caller because the recorder itself does not move. The registration is Recorder's last member
    // and so is destroyed first, while the lists that the callbacks fill still exist.
    DocumentRecorder* r = recorder.get();
    r->registration = store.listen(
        path, [r](const DocumentSnapshot& s) { r->snapshots.push_back(s); },
        [r](const QString& message) { r->errors.append(message); });
    return recorder;
}

std::unique_ptr<QueryRecorder> record(DocumentStore& store, const Query& query)
{
    auto recorder = std::make_unique<QueryRecorder>();
    QueryRecorder* r = recorder.get();
    r->registration = store.listen(
        query, [r](const QuerySnapshot& s) { r->snapshots.push_back(s); },
        [r](const QString& message) { r->errors.append(message); });
    return recorder;
}

QStringList idsOf(const QuerySnapshot& snapshot)
{
    QStringList ids;
    for (const DocumentSnapshot& d : snapshot.documents)
        ids.append(d.id);
    return ids;
}

void DocumentStoreSuite::SetUp()
{
    // A fatal failure here ends SetUp(), and GoogleTest then skips the test body, so store_ is not
    // used while null.
    ASSERT_TRUE(scratch_.isValid());
    location_ = GetParam().freshData(scratch_.path());
    store_ = GetParam().open(location_);
}

void DocumentStoreSuite::commit(DocumentStore& store, const std::function<void(WriteBatch&)>& build)
{
    WriteBatch batch;
    build(batch);
    await(store.commit(std::move(batch)));
}

std::optional<QVariantMap> DocumentStoreSuite::read(DocumentStore& store, const QString& path)
{
    const DocumentSnapshot snapshot = await(store.get(path));
    // An existing document without fields gives an empty map, not nullopt, so callers can tell the
    // two apart.
    if (!snapshot.exists)
        return std::nullopt;
    return snapshot.data;
}

QStringList DocumentStoreSuite::ids(const Query& query) { return idsOf(await(store().get(query))); }

} // namespace ravelin::test
