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
    // One pass: each panel keeps its newest rows as it goes, an invoice placed after
    // those of its date listed before it.
    const auto newer = [](const QDateTime& date, const SupplierInvoice& row) { return date > row.invoiceDate; };
    QHash<QString, OutstandingPanel> panels;
    for (const SupplierInvoice& invoice : invoices) {
        if (invoice.paid)
            continue;
        OutstandingPanel& panel = panels[invoice.supplierId];
        ++panel.count;
        panel.totalPence = pence::add(panel.totalPence, invoice.amountPence);
        if (invoice.isOverdue(now))
            ++panel.overdue;
        if (panel.rows.size() == OutstandingPanel::kRowsShown && !newer(invoice.invoiceDate, panel.rows.last()))
            continue;
        if (panel.rows.isEmpty())
            panel.rows.reserve(OutstandingPanel::kRowsShown + 1);
        panel.rows.insert(std::upper_bound(panel.rows.cbegin(), panel.rows.cend(), invoice.invoiceDate, newer), invoice);
        if (panel.rows.size() > OutstandingPanel::kRowsShown)
            panel.rows.removeLast();
    }
    for (OutstandingPanel& panel : panels)
        panel.more = std::max(0, panel.count - OutstandingPanel::kRowsShown);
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

ComplianceStanding complianceStanding(const SupplierCompliance& compliance, qint64 nowMs)
{
    ComplianceStanding held;
    if (compliance.supplier.isService) {
        held.service = true;
        return held;
    }
    held.window = compliance.reviewWindowAt(nowMs);
    const DueDiligenceCheck::ReviewStanding review = held.window.standing;
    StandingLine& line = held.line;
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
    return held;
}

StandingLine standingLine(
    const ComplianceStanding& compliance, const std::optional<PriceListStanding>& standing, const QDateTime& now)
{
    StandingLine line = compliance.line;
    if (compliance.service)
        return line;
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

std::optional<PriceListStanding> SupplierCardFigures::standingOf(const QString& supplierId) const
{
    const auto found = standings.constFind(supplierId);
    return found == standings.cend() ? std::nullopt : std::optional<PriceListStanding>(*found);
}

std::optional<OutstandingPanel> SupplierCardFigures::outstandingOf(const QString& supplierId) const
{
    const auto found = outstanding.constFind(supplierId);
    return found == outstanding.cend() ? std::nullopt : std::optional<OutstandingPanel>(*found);
}

SupplierCardView supplierOwnLines(const Supplier& supplier)
{
    SupplierCardView view;
    view.id = supplier.id;
    view.name = supplier.name;
    view.registration = registrationLine(supplier);
    if (supplier.ordersContact && !supplier.ordersContact->isEmpty())
        view.contacts << CardContact{QStringLiteral("shopping_bag"), contactLineText(QStringLiteral("Orders"), *supplier.ordersContact)};
    if (supplier.baContact && !supplier.baContact->isEmpty())
        view.contacts << CardContact{QStringLiteral("person"), contactLineText(QStringLiteral("BA"), *supplier.baContact)};
    view.brands = brandsLine(supplier.brands);
    return view;
}

QString invoiceRowDate(const SupplierInvoice& invoice) { return complianceDay(invoice.invoiceDate.toLocalTime()); }

QString invoiceRowNumber(const SupplierInvoice& invoice)
{
    return present(invoice.invoiceNumber) ? QStringLiteral("Inv ") + *invoice.invoiceNumber : QString();
}

} // namespace ravelin::suppliers
