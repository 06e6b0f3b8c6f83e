#pragma once

#include "models/online_store/catalogue.h"

#include <QDialog>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::bar {

class ProductSearchField;

// "Record a tasting": the bar bottles tasted and the number of people, with what the
// tasting earned against what its shots cost. Recording takes the shots off the bar
// stock of every bottle in one adjustment and closes the dialog; a failure keeps it
// open with the error. The bottles are kept by product id and shown from the cached
// bar products as they are now, so a price refresh reaches the ones already chosen
// and a bottle is never chosen twice.
class TastingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TastingDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The people typed, 0 when not a whole number; the ticket price in pence, 0 when
    // not a decimal number.
    qint64 people() const;
    qint64 pricePencePerPerson() const;
    bool canSave() const;

    ProductSearchField* bottleField() const { return search_; }
    QLineEdit* peopleField() const { return people_; }
    QLineEdit* priceField() const { return price_; }
    QPushButton* recordButton() const { return record_; }
    QToolButton* refreshButton() const { return refresh_; }
    QLabel* error() const { return error_; }
    QLabel* estimateNote() const { return estimate_; }
    QWidget* chosenList() const { return chosen_; }
    // The chosen bottles as they are now.
    Catalogue chosenBottles() const;
    // The summary's value for a row label ("Cost of shots (ex VAT)" …).
    QString summaryValue(const QString& label) const;

    void addBottle(const ProductRecord& product);
    void removeBottle(const QString& productId);
    QCoro::Task<> record();
    QCoro::Task<> refreshPrices();

private:
    void redraw();
    void redrawChosen(const Catalogue& bottles);
    void redrawSummary(const Catalogue& bottles);

    state::ProviderContainer& container_;
    QStringList chosenIds_;
    bool priceEdited_ = false;
    bool recording_ = false;
    bool refreshing_ = false;

    QToolButton* refresh_ = nullptr;
    QWidget* refreshRing_ = nullptr;
    ProductSearchField* search_ = nullptr;
    QWidget* chosen_ = nullptr;
    QVBoxLayout* chosenRows_ = nullptr;
    QLineEdit* people_ = nullptr;
    QLineEdit* price_ = nullptr;
    QWidget* summary_ = nullptr;
    QVBoxLayout* summaryRows_ = nullptr;
    QLabel* estimate_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* record_ = nullptr;
};

// Opens the dialog over the parent with open(); it is deleted once closed.
TastingDialog* openTastingDialog(state::ProviderContainer& container, QWidget* parent);

} // namespace ravelin::bar
