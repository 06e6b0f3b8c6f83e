#pragma once

#include "utils/payables/ap_aging.h"

#include <QWidget>

#include <array>

class QLabel;
class QScrollArea;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// The aged payables report: what is owed on the open supplier invoices as at a chosen
// day, by bucket and supplier by supplier. It reads the invoice list when it opens and
// on every change of day, not while it stays open; it writes nothing.
class FinanceApAgingScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceApAgingScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    AsAtPreset preset() const { return preset_; }
    void choosePreset(AsAtPreset preset);
    const AgingReport& report() const { return report_; }
    QToolButton* presetChip(AsAtPreset preset) const { return chips_[size_t(preset)]; }
    QWidget* summaryStrip() const { return strip_; }
    QLabel* asAtLabel() const { return asAtLabel_; }
    QScrollArea* sections() const { return sections_; }

signals:
    void backRequested();

private:
    void rebuild();

    state::ProviderContainer& container_;
    AsAtPreset preset_ = AsAtPreset::today;
    AgingReport report_;
    std::array<QToolButton*, 3> chips_{};
    QLabel* asAtLabel_ = nullptr;
    QWidget* strip_ = nullptr;
    QScrollArea* sections_ = nullptr;
};

} // namespace ravelin::payables
