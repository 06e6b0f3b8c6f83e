#include "utils/suppliers/catalogue_row_form.h"

#include "utils/exact_decimal.h"

#include <QRegularExpression>

namespace ravelin {

namespace {

const QRegularExpression kWhole(QStringLiteral("^-?\\d+$"));

std::optional<QString> textOrNone(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// A plain decimal within the bounds; none otherwise.
std::optional<double> readAmount(const QString& typed, double least, std::optional<double> most = std::nullopt)
{
    const std::optional<ExactDecimal> read = readExactDecimal(typed);
    if (!read)
        return std::nullopt;
    const double value = read->toDouble();
    if (value < least || (most && value > *most))
        return std::nullopt;
    return value;
}

std::optional<qint64> readWhole(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (!kWhole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString twoDecimals(double value) { return QString::number(value, 'f', 2); }

// An optional amount field: absent when blank, else read within the bounds, the error
// set when it does not read.
std::optional<double> optionalAmount(
    const QString& typed, QString& error, double least, std::optional<double> most = std::nullopt)
{
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = readAmount(typed, least, most);
    if (!value)
        error = CatalogueRowFormErrors::kInvalidNumber;
    return value;
}

} // namespace

CatalogueRowForm CatalogueRowForm::of(const SupplierProduct& row)
{
    const auto amount = [](const std::optional<double>& value) { return value ? twoDecimals(*value) : QString(); };
    return {
        .name = row.supplierName,
        .code = row.supplierCode.value_or(QString()),
        .unitSize = row.unitSize.value_or(QString()),
        .price = twoDecimals(row.price),
        .packSize = row.packSize ? QString::number(*row.packSize) : QString(),
        .bottlePrice = amount(row.bottlePrice),
        .rrp = amount(row.rrp),
        .abv = row.abv ? QString::number(*row.abv, 'f', 1) : QString(),
        .comments = row.comments.value_or(QString()),
    };
}

CatalogueRowFormCheck checkCatalogueRowForm(const SupplierProduct& editing, const CatalogueRowForm& form)
{
    CatalogueRowFormCheck check;
    CatalogueRowFormErrors& errors = check.errors;
    const std::optional<QString> name = textOrNone(form.name);
    if (!name)
        errors.name = CatalogueRowFormErrors::kRequired;
    std::optional<double> price;
    if (form.price.trimmed().isEmpty()) {
        errors.price = CatalogueRowFormErrors::kRequired;
    } else {
        price = readAmount(form.price, 0);
        if (!price)
            errors.price = CatalogueRowFormErrors::kInvalidNumber;
    }
    std::optional<qint64> packSize;
    if (!form.packSize.trimmed().isEmpty()) {
        packSize = readWhole(form.packSize);
        if (!packSize)
            errors.packSize = CatalogueRowFormErrors::kWholeNumber;
    }
    const std::optional<double> bottlePrice = optionalAmount(form.bottlePrice, errors.bottlePrice, 0);
    const std::optional<double> rrp = optionalAmount(form.rrp, errors.rrp, 0);
    const std::optional<double> abv = optionalAmount(form.abv, errors.abv, 0, 100);
    if (errors.any())
        return check;

    SupplierProduct row = editing;
    row.supplierName = *name;
    row.supplierCode = textOrNone(form.code);
    row.price = *price;
    row.bottlePrice = bottlePrice;
    row.rrp = rrp;
    row.abv = abv;
    row.comments = textOrNone(form.comments);
    row.packSize = packSize;
    row.unitSize = textOrNone(form.unitSize);
    row.archived = false;
    check.row = std::move(row);
    return check;
}

QString bottlePriceHint(const QString& price, const QString& packSize)
{
    const std::optional<double> casePrice = readAmount(price, 0);
    const std::optional<qint64> pack = readWhole(packSize);
    if (casePrice && pack && *pack >= 1)
        return QStringLiteral("auto: £") + twoDecimals(*casePrice / double(*pack));
    return QStringLiteral("leave blank to auto-calculate");
}

} // namespace ravelin
