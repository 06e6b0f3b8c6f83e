#pragma once

#include "models/online_store/catalogue.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace ravelin::bar {

// A labelled search field over a list of products, with its options listed under it
// while it has the focus: a leading option when it has one, then the first matches of
// the typed text (all products for an empty text). Choosing an option hides the list.
class ProductSearchField : public QWidget {
    Q_OBJECT
public:
    using Matcher = std::function<bool(const ShopifyProduct& product, const QString& query)>;

    ProductSearchField(const QString& label, int mostMatches, int listHeight, Matcher matches, QWidget* parent = nullptr);

    // The products to search, in the order they are offered.
    void setCandidates(Catalogue candidates);
    void setLeadingOption(std::optional<QString> text);
    // The field's text, without offering anything.
    void setText(const QString& text);

    QLineEdit* edit() const { return edit_; }
    QListWidget* options() const { return options_; }
    // The products the typed text offers, without the leading option.
    const Catalogue& matches() const { return matches_; }
    // The typed text trimmed and lower-cased.
    QString query() const;
    // Chooses the option at the row (the leading option is row 0 when there is one).
    void choose(int row);

signals:
    void productChosen(const ProductRecord& product);
    void leadingChosen();
    // The typed text changed, and with it the matches.
    void queryChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    int mostMatches_;
    Matcher matchesQuery_;
    Catalogue candidates_;
    Catalogue matches_;
    std::optional<QString> leading_;
    QLineEdit* edit_ = nullptr;
    QListWidget* options_ = nullptr;
};

} // namespace ravelin::bar
