#include "utils/suppliers/supplier_csv_import.h"

#include "platform/error.h"
#include "utils/export_service/csv_text.h"

#include <QHash>
#include <QRegularExpression>

#include <array>

namespace ravelin {

namespace {

// The minimum order terms of column 7: quantity, case policy and lead time.
struct MinOrder {
    std::optional<int> moq;
    std::optional<CasePolicy> casePolicy;
    std::optional<int> leadTimeDays;
};

std::optional<int> firstNumber(const QString& text, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

MinOrder parseMinOrder(const QString& terms)
{
    const QString text = terms.toLower();
    MinOrder result;
    if (text.isEmpty())
        return result;
    static const std::array<QRegularExpression, 4> quantities = {
        QRegularExpression(QStringLiteral(R"((\d+)\s*(?:physical\s+)?cases?\s*min(?:imum)?)")),
        QRegularExpression(QStringLiteral(R"(min(?:imum)?\s+(?:of\s+)?(\d+)\s*cases?)")),
        QRegularExpression(QStringLiteral(R"((\d+)\s*case\s*min)")),
        QRegularExpression(QStringLiteral(R"(^(\d+)\s*cases?$)")),
    };
    for (const QRegularExpression& pattern : quantities) {
        result.moq = firstNumber(text, pattern);
        if (result.moq)
            break;
    }
    static const QRegularExpression fullCase(QStringLiteral(R"(\bfull case\b)"));
    if (text.contains(QLatin1String("full cases only")) || text.contains(QLatin1String("cases only"))
        || fullCase.match(text).hasMatch())
        result.casePolicy = CasePolicy::fullCasesOnly;
    else if (text.contains(QLatin1String("split case")))
        result.casePolicy = CasePolicy::splitCase;
    else if (text.contains(QLatin1String("mixed case")) || text.contains(QLatin1String("mixed bottle"))
        || text.contains(QLatin1String("split majority")))
        result.casePolicy = CasePolicy::both;
    static const QRegularExpression leadTime(QStringLiteral(R"((\d+)\s*day\s+lead)"));
    result.leadTimeDays = firstNumber(text, leadTime);
    return result;
}

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString beforeComma(const QString& text) { return text.section(QLatin1Char(','), 0, 0).trimmed(); }

Supplier parseRow(const QStringList& row)
{
    auto cell = [&row](qsizetype i) { return i < row.size() ? row[i].trimmed() : QString(); };
    Supplier s = Supplier::create(cell(0));
    const QString baName = beforeComma(cell(3));
    const QString baEmail = beforeComma(cell(4));
    const QString baPhone = cell(5);
    if (!baName.isEmpty() || !baEmail.isEmpty() || !baPhone.isEmpty())
        s.baContact = SupplierContact{nonEmpty(baName), nonEmpty(baPhone), nonEmpty(baEmail)};
    QString ordersEmail = cell(6);
    s.onlineOrderUrl = nonEmpty(cell(10));
    if (ordersEmail.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        if (!s.onlineOrderUrl)
            s.onlineOrderUrl = ordersEmail;
        ordersEmail.clear();
    }
    if (!ordersEmail.isEmpty() && ordersEmail != baEmail)
        s.ordersContact = SupplierContact{std::nullopt, std::nullopt, ordersEmail};
    for (const QString& part : cell(8).split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            s.brands << part.trimmed();
    }
    const MinOrder terms = parseMinOrder(cell(7));
    s.moq = terms.moq;
    s.casePolicy = terms.casePolicy;
    s.leadTimeDays = terms.leadTimeDays;
    QStringList notes;
    for (const QString& paragraph : {cell(7), cell(9)}) {
        if (!paragraph.isEmpty())
            notes << paragraph;
    }
    s.orderProcessNotes = nonEmpty(notes.join(QStringLiteral("\n\n")));
    return s;
}

// The parts the row gives laid over the contact held; absent when neither has one.
std::optional<SupplierContact> overlay(const std::optional<SupplierContact>& held, const std::optional<SupplierContact>& row)
{
    if (!row)
        return held;
    SupplierContact merged = held.value_or(SupplierContact{});
    if (row->name)
        merged.name = row->name;
    if (row->phone)
        merged.phone = row->phone;
    if (row->email)
        merged.email = row->email;
    return merged;
}

// The supplier held with every value the row gives laid over it; id and name stay.
Supplier laidOver(Supplier held, const Supplier& row)
{
    held.baContact = overlay(held.baContact, row.baContact);
    held.ordersContact = overlay(held.ordersContact, row.ordersContact);
    if (row.casePolicy)
        held.casePolicy = row.casePolicy;
    if (row.moq)
        held.moq = row.moq;
    if (row.leadTimeDays)
        held.leadTimeDays = row.leadTimeDays;
    if (row.onlineOrderUrl)
        held.onlineOrderUrl = row.onlineOrderUrl;
    if (row.orderProcessNotes)
        held.orderProcessNotes = row.orderProcessNotes;
    if (!row.brands.isEmpty())
        held.brands = row.brands;
    return held;
}

QString key(const QString& name) { return name.trimmed().toLower(); }

} // namespace

bool ImportedSupplier::hasChanges() const
{
    if (isNew || !existing)
        return true;
    const Supplier& a = supplier;
    const Supplier& b = *existing;
    const SupplierContact none;
    const SupplierContact& aBa = a.baContact ? *a.baContact : none;
    const SupplierContact& bBa = b.baContact ? *b.baContact : none;
    const auto ordersEmail = [](const Supplier& s) { return s.ordersContact ? s.ordersContact->email : std::nullopt; };
    return a.name != b.name || aBa != bBa || ordersEmail(a) != ordersEmail(b) || a.casePolicy != b.casePolicy
        || a.moq != b.moq || a.leadTimeDays != b.leadTimeDays || a.onlineOrderUrl != b.onlineOrderUrl
        || a.orderProcessNotes != b.orderProcessNotes || a.brands.join('|') != b.brands.join('|');
}

QList<ImportedSupplier> SupplierCsvImportResult::toCreate() const
{
    QList<ImportedSupplier> out;
    for (const ImportedSupplier& entry : suppliers) {
        if (entry.isNew)
            out << entry;
    }
    return out;
}

QList<ImportedSupplier> SupplierCsvImportResult::toUpdate() const
{
    QList<ImportedSupplier> out;
    for (const ImportedSupplier& entry : suppliers) {
        if (!entry.isNew && entry.hasChanges())
            out << entry;
    }
    return out;
}

QList<ImportedSupplier> SupplierCsvImportResult::unchanged() const
{
    QList<ImportedSupplier> out;
    for (const ImportedSupplier& entry : suppliers) {
        if (!entry.isNew && !entry.hasChanges())
            out << entry;
    }
    return out;
}

SupplierCsvImportResult parseSupplierCsv(const QString& text, const QList<Supplier>& suppliers)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<QStringList> rows = csvToRows(normalised);
    SupplierCsvImportResult result;
    if (rows.size() < 2)
        return result;
    QHash<QString, Supplier> known;
    for (const Supplier& s : suppliers)
        known.insert(key(s.name), s);
    // The entry each name of the file already made, so a second row joins it.
    QHash<QString, qsizetype> entryOf;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString name = rows[i].value(0).trimmed();
        if (name.isEmpty()) {
            ++result.skipped;
            continue;
        }
        const Supplier row = parseRow(rows[i]);
        if (const auto made = entryOf.constFind(key(name)); made != entryOf.constEnd()) {
            ImportedSupplier& entry = result.suppliers[*made];
            entry.supplier = laidOver(entry.supplier, row);
            continue;
        }
        entryOf.insert(key(name), result.suppliers.size());
        if (const auto stored = known.constFind(key(name)); stored != known.constEnd())
            result.suppliers << ImportedSupplier{laidOver(*stored, row), false, *stored};
        else
            result.suppliers << ImportedSupplier{row, true, std::nullopt};
    }
    return result;
}

SupplierCsvImportResult parseSupplierCsvFile(const QByteArray& bytes, const QList<Supplier>& suppliers)
{
    if (bytes.size() > kMaxSupplierListBytes)
        throw Error(QStringLiteral("The supplier list is larger than 5 MB."));
    return parseSupplierCsv(decodeOutsideText(bytes), suppliers);
}

} // namespace ravelin
