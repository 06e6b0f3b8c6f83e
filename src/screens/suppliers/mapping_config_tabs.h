#pragma once

#include "models/suppliers/mapping_config.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin {
class MappingConfigNotifier;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

class RemovableChip;

// What one plain list of the vocabulary is edited with: the list it shows, its field's
// hint, an information text above the field (may be empty) and the notifier's add and
// remove operations.
struct VocabularyList {
    std::function<QStringList(const MappingConfig&)> entries;
    QString addHint;
    QString information;
    QCoro::Task<> (MappingConfigNotifier::*add)(QString);
    QCoro::Task<> (MappingConfigNotifier::*remove)(QString);
};

// The vocabulary's known distilleries and its independent bottlers.
VocabularyList knownDistilleriesList();
VocabularyList independentBottlersList();

// One plain list of the vocabulary, sorted, narrowed by a filter, with an add field and
// a delete control per entry. Redrawn whenever the vocabulary changes; an entry already
// listed (in any case) is refused with a message, a refused or failed save shows its
// message.
class SimpleListTab : public QWidget {
    Q_OBJECT
public:
    SimpleListTab(state::ProviderContainer& container, VocabularyList list, QWidget* parent = nullptr);

    QLabel* information() const { return information_; }
    QLineEdit* addField() const { return addField_; }
    QPushButton* addButton() const { return addButton_; }
    QLineEdit* filterField() const { return filterField_; }
    QLabel* countLine() const { return count_; }
    // "No entries yet." or "No matches." when nothing is shown, else hidden.
    QLabel* emptyMessage() const { return empty_; }
    QStringList shownEntries() const;
    QToolButton* removeButton(const QString& entry) const;

    void addEntry();

private:
    void redraw();

    state::ProviderContainer& container_;
    VocabularyList list_;
    QLabel* information_ = nullptr;
    QLineEdit* addField_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QList<QPair<QString, QWidget*>> rowOf_;
};

// One canonical distillery name: its title and alias count, a delete control for it
// and all its aliases, and, once expanded, its aliases as chips with an add field.
class CanonicalTile : public QFrame {
    Q_OBJECT
public:
    CanonicalTile(state::ProviderContainer& container, QString canonical, QWidget* parent = nullptr);

    const QString& canonical() const { return canonical_; }
    void setAliases(const QStringList& aliases);

    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    QLabel* countBadge() const { return badge_; }
    QToolButton* removeButton() const { return remove_; }
    QToolButton* expandButton() const { return expand_; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QLineEdit* aliasField() const { return aliasField_; }
    QPushButton* addAliasButton() const { return addAlias_; }
    QStringList chipTexts() const;
    QToolButton* chipRemoveButton(const QString& alias) const;

    void addAlias();

private:
    state::ProviderContainer& container_;
    QString canonical_;
    QStringList aliases_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* badge_ = nullptr;
    QToolButton* remove_ = nullptr;
    QToolButton* expand_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* chips_ = nullptr;
    QList<QPair<QString, RemovableChip*>> chipOf_;
    QLineEdit* aliasField_ = nullptr;
    QPushButton* addAlias_ = nullptr;
};

// The distillery aliases: a field for a new canonical name, a filter that keeps a
// canonical name when it or one of its aliases holds the filter, and one tile per
// canonical name, sorted.
class AliasesTab : public QWidget {
    Q_OBJECT
public:
    explicit AliasesTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* canonicalField() const { return canonicalField_; }
    QPushButton* addCanonicalButton() const { return addCanonical_; }
    QLineEdit* filterField() const { return filterField_; }
    // "No aliases configured yet." or "No matches." when no tile is shown, else hidden.
    QLabel* emptyMessage() const { return empty_; }
    // The canonical names shown, in order.
    QStringList shownCanonicals() const;
    CanonicalTile* tile(const QString& canonical) const;

    void addCanonical();

private:
    void redraw();

    state::ProviderContainer& container_;
    QLineEdit* canonicalField_ = nullptr;
    QPushButton* addCanonical_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QLabel* empty_ = nullptr;
    QVBoxLayout* tiles_ = nullptr;
    QHash<QString, CanonicalTile*> tileOf_;
    QStringList shown_;
};

} // namespace ravelin::suppliers
