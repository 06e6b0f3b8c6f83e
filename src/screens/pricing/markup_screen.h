#pragma once

#include "utils/pricing/markup.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::pricing {

// One mark-up's card: its pill, the price inc VAT ("—" without a result) and, with a
// result, the price ex VAT, the VAT and the profit.
class MarkupCard : public QFrame {
    Q_OBJECT
public:
    MarkupCard(bool custom, QWidget* parent = nullptr);

    void setMarkup(qint64 markupHundredths, const std::optional<markup::MarkupResult>& result);

    QLabel* pill() const { return pill_; }
    QLabel* incVat() const { return incVat_; }
    // The detail rows' amounts; hidden without a result.
    QWidget* details() const { return details_; }
    QLabel* exVat() const { return exVat_; }
    QLabel* vat() const { return vat_; }
    QLabel* profit() const { return profit_; }

private:
    QLabel* pill_ = nullptr;
    QLabel* incVat_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* exVat_ = nullptr;
    QLabel* vat_ = nullptr;
    QLabel* profit_ = nullptr;
};

// "Markup Calculator": a typed cost price ex VAT with its selling prices at 10, 20 and
// 30 % and at a mark-up of the user's own, inc and ex VAT, with the VAT and the profit.
// Reads and writes nothing; each keystroke works every card out again.
class MarkupScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kStandardMarkups[] = {1000, 2000, 3000}; // hundredths of a percent

    explicit MarkupScreen(QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    QLineEdit* costField() const { return cost_; }
    QLineEdit* markupField() const { return markup_; }
    const QList<MarkupCard*>& standardCards() const { return standard_; }
    // Shown only while the custom mark-up has a result.
    MarkupCard* customCard() const { return custom_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* amountField(QWidget* parent);
    void recompute();

    ui::PageHeader* header_ = nullptr;
    QLineEdit* cost_ = nullptr;
    QLineEdit* markup_ = nullptr;
    QList<MarkupCard*> standard_;
    MarkupCard* custom_ = nullptr;
    bool focused_ = false;
};

} // namespace ravelin::pricing
