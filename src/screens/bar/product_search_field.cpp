/*
 * Searches a list of products as the user types and reports the option chosen. Candidates, the
 * leading option and the typed text all meet in refresh, which rebuilds the matches and the
 * visible rows together; choose relies on that shared order to turn a row back into a product.
 * Refreshing does not open the list: focus and typing do.
 */
#include "screens/bar/product_search_field.h"

#include "design/widgets/material_icon.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace ravelin::bar {

namespace {

constexpr int kListWidth = 448;

} // namespace

ProductSearchField::ProductSearchField(
    const QString& label, int mostMatches, int listHeight, Matcher matches, QWidget* parent)
    : QWidget(parent), mostMatches_(mostMatches), matchesQuery_(std::move(matches))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(label);
    edit_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::WindowText), 20),
        QLineEdit::LeadingPosition);
    edit_->installEventFilter(this);
    column->addWidget(edit_);
    options_ = new QListWidget(this);
    options_->setMaximumHeight(listHeight);
    options_->setMaximumWidth(kListWidth);
    options_->setTextElideMode(Qt::ElideRight);
    options_->setUniformItemSizes(true);
    options_->hide();
    column->addWidget(options_);
    // textEdited is sent for the user's typing only, so setText neither opens the list nor emits
    // queryChanged.
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        refresh();
        options_->show();
        emit queryChanged();
    });
    connect(options_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(options_->row(item)); });
}

void ProductSearchField::setCandidates(Catalogue candidates)
{
    candidates_ = std::move(candidates);
    refresh();
}

void ProductSearchField::setLeadingOption(std::optional<QString> text)
{
    if (leading_ == text)
        return;
    leading_ = std::move(text);
    refresh();
}

void ProductSearchField::setText(const QString& text)
{
    // The matches are not rebuilt here; they follow the new text at the next refresh, for instance
    // when the field gains the focus.
    edit_->setText(text);
    options_->hide();
}

QString ProductSearchField::query() const { return edit_->text().trimmed().toLower(); }

void ProductSearchField::refresh()
{
    const QString typed = query();
    matches_.clear();
    for (const ProductRecord& product : candidates_) {
        // Stops at the limit, so the earliest candidates win and the rest are not tested.
        if (matches_.size() >= mostMatches_)
            break;
        // The matcher gets the query already trimmed and lower-cased, and is not called for an
        // empty one.
        if (typed.isEmpty() || matchesQuery_(*product, typed))
            matches_.append(product);
    }
    options_->clear();
    if (leading_)
        options_->addItem(*leading_);
    for (const ProductRecord& product : matches_)
        options_->addItem(product->title);
}

void ProductSearchField::choose(int row)
{
    // With a leading option and three matches, row 2 is matches_[1] and row 4 is ignored; without
    // one, row 0 is matches_[0].
    const int first = leading_ ? 1 : 0;
    if (leading_ && row == 0) {
        options_->hide();
        emit leadingChosen();
        return;
    }
    if (row < first || row - first >= matches_.size())
        return;
    // Copied, because a receiver of productChosen may set new candidates, which rebuilds matches_
    // while the signal is still being handled.
    const ProductRecord product = matches_[row - first];
    options_->hide();
    emit productChosen(product);
}

bool ProductSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::FocusIn) {
        refresh();
        options_->show();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ravelin::bar
