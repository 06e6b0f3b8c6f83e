#pragma once

#include <QWidget>

#include <optional>

class QButtonGroup;
class QLineEdit;

namespace ravelin::ui {

// Which price a band applies to.
enum class PriceBasis { Selling, Cost };

// A price band in pounds; a missing bound does not limit, and both bounds are inclusive.
struct PriceRange {
    PriceBasis basis = PriceBasis::Selling;
    std::optional<double> min;
    std::optional<double> max;

    bool operator==(const PriceRange&) const = default;
};

// The text a bound is written as: empty for none, a whole number without decimals,
// otherwise the shortest decimal that reads back as the same number.
QString priceBoundText(std::optional<double> bound);
// A typed bound: blanks trimmed, read as a decimal; empty or unreadable text is no bound.
std::optional<double> readPriceBound(const QString& text);

// The shared minimum-and-maximum price control with its selling-or-cost choice. It holds
// only the text being typed: the band lives with the caller, which passes it in with
// setRange and receives every edit as a whole new band.
class PriceRangeFilter : public QWidget {
    Q_OBJECT

public:
    explicit PriceRangeFilter(const PriceRange& range = {}, QWidget* parent = nullptr);

    // Takes the caller's band. A bound that changed and differs from what its box reads
    // replaces the box's text (so a caller's clear empties it); a band that only echoes
    // what was typed leaves the text and cursor alone.
    void setRange(const PriceRange& range);
    // The band the control shows now.
    PriceRange range() const;

signals:
    void changed(const ravelin::ui::PriceRange& range);

private:
    void emitWith(PriceBasis basis);

    PriceRange given_;
    QLineEdit* min_ = nullptr;
    QLineEdit* max_ = nullptr;
    QButtonGroup* basis_ = nullptr;
};

} // namespace ravelin::ui
