#pragma once

#include "models/suppliers/supplier.h"
#include "providers/suppliers/supplier_payables.h"
#include "utils/suppliers/price_list_freshness.h"
#include "utils/suppliers/supplier_compliance.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {
// Declared in the design layer, kept out of headers as compliance_look.h says.
enum class StatusTone;
} // namespace ravelin

namespace ravelin::suppliers {

// A small rounded pill in a status tone, with an optional icon (a bundled icon's name).
struct CardPill {
    QString text;
    StatusTone tone{};
    QString icon;

    bool operator==(const CardPill&) const = default;
};

// A small label in the primary colour, with an optional icon.
struct CardChip {
    QString text;
    QString icon;

    bool operator==(const CardChip&) const = default;
};

// One contact of the card: its icon and "Orders: Ann · ann@acme.test · 0100".
struct CardContact {
    QString icon;
    QString text;

    bool operator==(const CardContact&) const = default;
};

// The legal name, company number and address, then "VAT …" and "AWRS …" apart.
struct RegistrationLine {
    QString text;
    QStringList numbers;

    bool isEmpty() const { return text.isEmpty() && numbers.isEmpty(); }
    bool operator==(const RegistrationLine&) const = default;
};

// The compliance pills with "checked …", and the price-list pill with "imported …".
struct StandingLine {
    QList<CardPill> compliance;
    QString checked;
    std::optional<CardPill> prices;
    QString imported;

    bool isEmpty() const { return compliance.isEmpty() && !prices; }
    bool operator==(const StandingLine&) const = default;
};

// The unpaid invoices of a supplier: how many, their sum, how many are overdue, the
// first rows shown and how many more there are.
struct OutstandingPanel {
    static constexpr int kRowsShown = 4;

    int count = 0;
    qint64 totalPence = 0;
    int overdue = 0;
    QList<SupplierInvoice> rows;
    int more = 0;

    bool operator==(const OutstandingPanel&) const = default;
};

// Everything one supplier's card shows, top to bottom.
struct SupplierCardView {
    QString id;
    QString name;
    RegistrationLine registration;
    StandingLine standing;
    QList<CardContact> contacts;
    QList<CardChip> chips;
    QString brands;
    std::optional<OutstandingPanel> outstanding;

    bool operator==(const SupplierCardView&) const = default;
};

// The figures the cards read, each made once per change of its source.
struct SupplierCardFigures {
    QHash<QString, int> productCounts;
    // Supplier id → its invoices not paid; none for a supplier without any.
    QHash<QString, OutstandingPanel> outstanding;
    LatestChecks latestChecks;
    QHash<QString, PriceListStanding> standings;

    std::optional<PriceListStanding> standingOf(const QString& supplierId) const;
    std::optional<OutstandingPanel> outstandingOf(const QString& supplierId) const;
};

// The compliance part of a standing line (its pills and "checked …"; none for a service
// supplier) with the stretch of time over which it holds: it changes only as a latest
// check's review standing does.
struct ComplianceStanding {
    StandingLine line;
    bool service = false;
    DueDiligenceCheck::ReviewWindow window;
};

// Each supplier's invoices not paid, newest invoice date first (the register's order
// kept among invoices of one date), with their sum and how many are overdue at `now`.
QHash<QString, OutstandingPanel> outstandingBySupplier(const QList<SupplierInvoice>& invoices, const QDateTime& now);

// The label, ": " and the contact's name, e-mail and phone that are not empty, joined by
// " · ".
QString contactLineText(const QString& label, const SupplierContact& contact);
RegistrationLine registrationLine(const Supplier& supplier);
ComplianceStanding complianceStanding(const SupplierCompliance& compliance, qint64 nowMs);
// The compliance part with the price-list part added: no line for a service supplier; a
// standing of none or not stale or missing adds no price-list part.
StandingLine standingLine(
    const ComplianceStanding& compliance, const std::optional<PriceListStanding>& standing, const QDateTime& now);
// The case policy, minimum orders, lead time, price lists and products.
QList<CardChip> detailChips(const Supplier& supplier, int productCount);
// The first eight brands joined by ", ", then "  +n more" for the others.
QString brandsLine(const QStringList& brands);

// The parts of a card made from the supplier alone: its id, name, registration,
// contacts and brands.
SupplierCardView supplierOwnLines(const Supplier& supplier);

// An invoice row's texts: the invoice date and "Inv " + its number when it has one.
QString invoiceRowDate(const SupplierInvoice& invoice);
QString invoiceRowNumber(const SupplierInvoice& invoice);

} // namespace ravelin::suppliers
