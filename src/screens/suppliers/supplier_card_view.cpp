#include "screens/suppliers/supplier_card_view.h"

#include "design/status_tone.h"
#include "screens/suppliers/compliance_look.h"
#include "screens/suppliers/price_list_standing_banner.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/suppliers/due_diligence_register.h"

#include <algorithm>

namespace ravelin::suppliers {

namespace {

constexpr qsizetype kBrandsShown = 8;
const QString kDot = QStringLiteral(" · ");

bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString trimmed(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

QString plural(qsizetype count, const QString& noun)
{
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// "MoQ: £250" for whole pounds, "MoQ: £99.50" otherwise.
QString minimumValue(double pounds)
{
    const qint64 amount = pence::fromPounds(pounds);
    return QStringLiteral("MoQ: £") + (amount % 100 == 0 ? QString::number(amount / 100) : money::decimals(amount));
}

QString missingReference(CheckType type)
{
    switch (type) {
    case CheckType::awrs:
        return QStringLiteral("No AWRS reference");
    case CheckType::vat:
        return QStringLiteral("No VAT number");
    case CheckType::companiesHouse:
        break;
    }
    return QStringLiteral("No company number");
}

bool isFinding(CheckOutcome outcome) { return outcome == CheckOutcome::notApproved || outcome == CheckOutcome::notFound; }

// anyOverdue: whether any of the supplier's latest checks is past its review; only then
// can this one be, so its own review date is worked out only then (a local date each).
CardPill checkPill(const DueDiligenceCheck& check, qint64 nowMs, bool anyOverdue)
{
    const bool approved = check.outcome == CheckOutcome::approved;
    CardPill pill;
    pill.text = checkCellLabel(check.type) + u' ' + (approved ? QStringLiteral("verified") : checkOutcomeLabel(check.outcome));
    // An approved check is overdue exactly when its review date has passed.
    pill.tone = approved && anyOverdue && check.reviewStandingAt(nowMs).overdue ? StatusTone::warning
                                                                                : checkOutcomeTone(check.outcome);
    pill.icon = approved ? QStringLiteral("verified") : QStringLiteral("error_outline");
    return pill;
}

// The sources of the checks that found against the supplier: "HMRC" for AWRS and VAT,
// then "Companies House".
std::optional<CardPill> findingPill(const SupplierCompliance& compliance)
{
    bool hmrc = false;
    bool companiesHouse = false;
    for (CheckType type : kCheckTypes) {
        const DueDiligenceCheck* check = compliance.latestOf(type);
        if (check && isFinding(check->outcome))
            (type == CheckType::companiesHouse ? companiesHouse : hmrc) = true;
    }
    QStringList sources;
    if (hmrc)
        sources << QStringLiteral("HMRC");
    if (companiesHouse)
        sources << QStringLiteral("Companies House");
    if (sources.isEmpty())
        return std::nullopt;
    return CardPill{sources.join(QStringLiteral(" + ")) + QStringLiteral(" finding"), StatusTone::bad,
        QStringLiteral("error_outline")};
}

} // namespace

QHash<QString, OutstandingPanel> outstandingBySupplier(const QList<SupplierInvoice>& invoices, const QDateTime& now)
{
    QHash<QString, QList<const SupplierInvoice*>> unpaid;
    for (const SupplierInvoice& invoice : invoices) {
        if (!invoice.paid)
            unpaid[invoice.supplierId].append(&invoice);
    }
    QHash<QString, OutstandingPanel> panels;
    panels.reserve(unpaid.size());
    for (auto it = unpaid.begin(); it != unpaid.end(); ++it) {
        QList<const SupplierInvoice*>& list = it.value();
        std::stable_sort(list.begin(), list.end(),
            [](const SupplierInvoice* a, const SupplierInvoice* b) { return a->invoiceDate > b->invoiceDate; });
        OutstandingPanel panel;
        panel.count = int(list.size());
        for (const SupplierInvoice* invoice : list) {
            panel.totalPence = pence::add(panel.totalPence, invoice->amountPence);
            if (invoice->isOverdue(now))
                ++panel.overdue;
            if (panel.rows.size() < OutstandingPanel::kRowsShown)
                panel.rows.append(*invoice);
        }
        panel.more = std::max(0, panel.count - OutstandingPanel::kRowsShown);
        panels.insert(it.key(), std::move(panel));
    }
    return panels;
}

QString contactLineText(const QString& label, const SupplierContact& contact)
{
    QStringList parts;
    for (const std::optional<QString>& part : {contact.name, contact.email, contact.phone}) {
        if (present(part))
            parts << *part;
    }
    return label + QStringLiteral(": ") + parts.join(kDot);
}

RegistrationLine registrationLine(const Supplier& supplier)
{
    QStringList parts;
    if (const QString legal = trimmed(supplier.legalName); !legal.isEmpty())
        parts << legal;
    if (const QString number = trimmed(supplier.companyRegNumber); !number.isEmpty())
        parts << QStringLiteral("Co. ") + number;
    QStringList address;
    for (const QString& line : trimmed(supplier.registeredAddress).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            address << line.trimmed();
    }
    if (!address.isEmpty())
        parts << address.join(QStringLiteral(", "));
    RegistrationLine line;
    line.text = parts.join(kDot);
    if (const QString vat = trimmed(supplier.vatNumber); !vat.isEmpty())
        line.numbers << QStringLiteral("VAT ") + vat;
    if (const QString awrs = trimmed(supplier.awrsUrn); !awrs.isEmpty())
        line.numbers << QStringLiteral("AWRS ") + awrs;
    return line;
}

StandingLine standingLine(
    const SupplierCompliance& compliance, const std::optional<PriceListStanding>& standing, const QDateTime& now)
{
    StandingLine line;
    if (compliance.supplier.isService)
        return line;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const DueDiligenceCheck::ReviewStanding review = compliance.reviewStandingAt(nowMs);
    if (std::optional<CardPill> finding = findingPill(compliance))
        line.compliance << *finding;
    bool holdsReference = false;
    for (CheckType type : kCheckTypes) {
        if (!compliance.canCheck(type)) {
            line.compliance << CardPill{missingReference(type), StatusTone::warning, QStringLiteral("help_outline")};
            continue;
        }
        holdsReference = true;
        if (const DueDiligenceCheck* check = compliance.latestOf(type))
            line.compliance << checkPill(*check, nowMs, review.overdue);
    }
    if (compliance.neverChecked() && holdsReference)
        line.compliance << CardPill{QStringLiteral("Never checked"), StatusTone::warning, QStringLiteral("schedule")};
    if (compliance.hasNameMismatch())
        line.compliance << CardPill{QStringLiteral("Name mismatch"), StatusTone::warning, QString()};
    if (review.overdue)
        line.compliance << CardPill{QStringLiteral("Review overdue"), StatusTone::warning, QString()};
    else if (review.dueSoon)
        line.compliance << CardPill{QStringLiteral("Review due soon"), StatusTone::warning, QString()};
    if (!line.compliance.isEmpty()) {
        std::optional<QDateTime> checked;
        for (CheckType type : {CheckType::awrs, CheckType::vat}) {
            if (const DueDiligenceCheck* check = compliance.latestOf(type); check && (!checked || check->checkedAt > *checked))
                checked = check->checkedAt;
        }
        if (checked)
            line.checked = QStringLiteral("checked ") + complianceDay(*checked);
    }
    if (standing && (standing->freshness == PriceListFreshness::stale || standing->freshness == PriceListFreshness::missing)) {
        line.prices = CardPill{standing->message(now), StatusTone::warning,
            priceListStandingIcon(standing->freshness).value_or(QString())};
        if (standing->lastImportedAt)
            line.imported = QStringLiteral("imported ") + complianceDay(*standing->lastImportedAt);
    }
    return line;
}

QList<CardChip> detailChips(const Supplier& supplier, int productCount)
{
    QList<CardChip> chips;
    if (supplier.casePolicy)
        chips << CardChip{casePolicyLabel(*supplier.casePolicy), QString()};
    if (supplier.moq)
        chips << CardChip{QStringLiteral("MoQ: ") + QString::number(*supplier.moq) + QStringLiteral(" cs"), QString()};
    if (supplier.moqValue)
        chips << CardChip{minimumValue(*supplier.moqValue), QString()};
    if (supplier.leadTimeDays)
        chips << CardChip{QString::number(*supplier.leadTimeDays) + QStringLiteral("d lead"), QString()};
    if (!supplier.priceLists.isEmpty())
        chips << CardChip{plural(supplier.priceLists.size(), QStringLiteral("price list")), QStringLiteral("payments")};
    if (productCount > 0)
        chips << CardChip{plural(productCount, QStringLiteral("product")), QStringLiteral("inventory_2")};
    return chips;
}

QString brandsLine(const QStringList& brands)
{
    QString line = brands.mid(0, kBrandsShown).join(QStringLiteral(", "));
    if (brands.size() > kBrandsShown)
        line += QStringLiteral("  +") + QString::number(brands.size() - kBrandsShown) + QStringLiteral(" more");
    return line;
}

SupplierCardView supplierCardView(const Supplier& supplier, const SupplierCardFigures& figures, const QDateTime& now)
{
    SupplierCardView view;
    view.id = supplier.id;
    view.name = supplier.name;
    view.registration = registrationLine(supplier);
    const SupplierCompliance compliance = SupplierCompliance::of(supplier, figures.latestChecks, std::nullopt);
    const auto standing = figures.standings.constFind(supplier.id);
    view.standing = standingLine(compliance,
        standing == figures.standings.cend() ? std::nullopt : std::optional<PriceListStanding>(*standing), now);
    if (supplier.ordersContact && !supplier.ordersContact->isEmpty())
        view.contacts << CardContact{QStringLiteral("shopping_bag"), contactLineText(QStringLiteral("Orders"), *supplier.ordersContact)};
    if (supplier.baContact && !supplier.baContact->isEmpty())
        view.contacts << CardContact{QStringLiteral("person"), contactLineText(QStringLiteral("BA"), *supplier.baContact)};
    view.chips = detailChips(supplier, figures.productCounts.value(supplier.id));
    view.brands = brandsLine(supplier.brands);
    if (const auto unpaid = figures.outstanding.constFind(supplier.id); unpaid != figures.outstanding.cend())
        view.outstanding = *unpaid;
    return view;
}

QString invoiceRowDate(const SupplierInvoice& invoice) { return complianceDay(invoice.invoiceDate.toLocalTime()); }

QString invoiceRowNumber(const SupplierInvoice& invoice)
{
    return present(invoice.invoiceNumber) ? QStringLiteral("Inv ") + *invoice.invoiceNumber : QString();
}

} // namespace ravelin::suppliers
