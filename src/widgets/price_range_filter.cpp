#include "widgets/price_range_filter.h"

#include "widgets/flow_layout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <cmath>

namespace ravelin::ui {

namespace {

QLineEdit* boundBox(const QString& hint, const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), box));
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    box->setMaximumWidth(90);
    return box;
}

// A box with its "£" prefix, kept together when the row wraps.
QWidget* prefixed(QLineEdit* box, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(new QLabel(QStringLiteral("£"), holder));
    row->addWidget(box);
    box->setParent(holder);
    return holder;
}

QToolButton* segment(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(false);
    return button;
}

} // namespace

QString priceBoundText(std::optional<double> bound)
{
    if (!bound)
        return {};
    return QString::number(*bound, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> readPriceBound(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

PriceRangeFilter::PriceRangeFilter(const PriceRange& range, QWidget* parent)
    : QWidget(parent)
    , given_(range)
{
    auto* layout = new FlowLayout(this, 6);
    auto* label = new QLabel(QStringLiteral("Price"), this);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    min_ = boundBox(QStringLiteral("min"), QStringLiteral("priceMin"), this);
    max_ = boundBox(QStringLiteral("max"), QStringLiteral("priceMax"), this);
    min_->setText(priceBoundText(range.min));
    max_->setText(priceBoundText(range.max));

    auto* segments = new QWidget(this);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    basis_ = new QButtonGroup(this);
    basis_->setExclusive(true);
    QToolButton* selling = segment(QStringLiteral("Selling"), segments);
    QToolButton* cost = segment(QStringLiteral("Cost"), segments);
    basis_->addButton(selling, static_cast<int>(PriceBasis::Selling));
    basis_->addButton(cost, static_cast<int>(PriceBasis::Cost));
    segmentRow->addWidget(selling);
    segmentRow->addWidget(cost);
    basis_->button(static_cast<int>(range.basis))->setChecked(true);

    layout->addWidget(label);
    layout->addWidget(prefixed(min_, this));
    layout->addWidget(new QLabel(QStringLiteral("to"), this));
    layout->addWidget(prefixed(max_, this));
    layout->addWidget(segments);

    connect(min_, &QLineEdit::textEdited, this, [this] { emitWith(given_.basis); });
    connect(max_, &QLineEdit::textEdited, this, [this] { emitWith(given_.basis); });
    connect(basis_, &QButtonGroup::idClicked, this, [this](int id) { emitWith(static_cast<PriceBasis>(id)); });
}

void PriceRangeFilter::setRange(const PriceRange& range)
{
    const auto refresh = [](QLineEdit* box, std::optional<double> before, std::optional<double> after) {
        if (after != before && after != readPriceBound(box->text()))
            box->setText(priceBoundText(after));
    };
    refresh(min_, given_.min, range.min);
    refresh(max_, given_.max, range.max);
    basis_->button(static_cast<int>(range.basis))->setChecked(true);
    given_ = range;
}

PriceRange PriceRangeFilter::range() const
{
    return {static_cast<PriceBasis>(basis_->checkedId()), readPriceBound(min_->text()), readPriceBound(max_->text())};
}

void PriceRangeFilter::emitWith(PriceBasis basis)
{
    emit changed({basis, readPriceBound(min_->text()), readPriceBound(max_->text())});
}

} // namespace ravelin::ui
