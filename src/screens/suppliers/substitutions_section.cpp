#include "screens/suppliers/substitutions_section.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "screens/suppliers/removable_chip.h"
#include "screens/suppliers/substitution_dialog.h"
#include "widgets/await_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace ravelin::suppliers {

namespace {

QString chipText(const QString& from, const QString& to) { return from + QStringLiteral(" → ") + to; }

} // namespace

SubstitutionsSection::SubstitutionsSection(state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : SectionCard(QStringLiteral("Word Substitutions"), QStringLiteral("find_replace"), parent),
      container_(container),
      supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("substitutionsSection"));
    QLabel* explanation = ui::plainLabel(
        QStringLiteral("Short codes or abbreviations in this supplier's product names that should be expanded before "
                       "matching (e.g. \"GG\" → \"Glengassaugh\")."),
        this);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    QFont small = explanation->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    explanation->setFont(small);
    addChild(explanation);

    chips_ = new QWidget(this);
    new ui::FlowLayout(chips_, 6);
    addChild(chips_);

    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("substitutionError"));
    error_->setStyleSheet(design::errorTextStyle(error_->palette()));
    error_->hide();
    addChild(error_);

    auto* foot = new QHBoxLayout;
    add_ = new QPushButton(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Add substitution"), this);
    add_->setFlat(true);
    foot->addWidget(add_);
    foot->addStretch(1);
    addChildLayout(foot);

    connect(add_, &QPushButton::clicked, this,
        [this] { platform::startDetached(addSubstitution(), QStringLiteral("mapping_config add substitution")); });
    ui::follow(this, container_, mappingConfigProvider, [this](const MappingConfig&) { redraw(); });
}

QStringList SubstitutionsSection::chipTexts() const
{
    QStringList texts;
    for (const auto& [from, chip] : chipOf_)
        texts.append(chip->text());
    return texts;
}

QToolButton* SubstitutionsSection::removeButton(const QString& from) const
{
    for (const auto& [held, chip] : chipOf_) {
        if (held == from)
            return chip->removeButton();
    }
    return nullptr;
}

void SubstitutionsSection::redraw()
{
    // A chip's own delete control may be what changed the vocabulary: its chip goes
    // once that control's click is over.
    for (const auto& [from, chip] : chipOf_) {
        chip->hide();
        chip->deleteLater();
    }
    chipOf_.clear();
    const NameSubstitutions substitutions = container_.read(mappingConfigProvider).substitutionsOf(supplierId_);
    for (const auto& [from, to] : substitutions.asKeyValueRange()) {
        auto* chip = new RemovableChip(chipText(from, to), chips_);
        chip->setObjectName(QStringLiteral("substitutionChip"));
        connect(chip, &RemovableChip::removeClicked, this, [this, from = from] {
            platform::startDetached(removeSubstitution(from), QStringLiteral("mapping_config remove substitution"));
        });
        chips_->layout()->addWidget(chip);
        chipOf_.append({from, chip});
    }
    chips_->setVisible(!chipOf_.isEmpty());
}

void SubstitutionsSection::showFailure(const QString& message)
{
    error_->setText(message);
    error_->show();
}

QCoro::Task<> SubstitutionsSection::addSubstitution()
{
    QPointer self(this);
    auto* dialog = new SubstitutionDialog(this);
    std::optional<WordSubstitution> entry;
    connect(dialog, &QDialog::finished, this, [dialog, &entry] { entry = dialog->result(); });
    co_await ui::awaitDialog(dialog);
    if (!self || !entry)
        co_return;
    error_->hide();
    state::ProviderContainer& container = container_;
    const QString supplierId = supplierId_;
    try {
        co_await container.notifier(mappingConfigProvider).addSupplierSubstitution(supplierId, entry->from, entry->to);
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        if (self)
            self->showFailure(message);
        co_return;
    }
    platform::startDetached(container.notifier(supplierSuggestionsProvider(supplierId)).recomputeAll(),
        QStringLiteral("supplier-suggestions recompute"));
}

QCoro::Task<> SubstitutionsSection::removeSubstitution(QString from)
{
    QPointer self(this);
    error_->hide();
    state::ProviderContainer& container = container_;
    const QString supplierId = supplierId_;
    try {
        co_await container.notifier(mappingConfigProvider).removeSupplierSubstitution(supplierId, from);
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        if (self)
            self->showFailure(message);
        co_return;
    }
    platform::startDetached(container.notifier(supplierSuggestionsProvider(supplierId)).recomputeAll(),
        QStringLiteral("supplier-suggestions recompute"));
}

} // namespace ravelin::suppliers
