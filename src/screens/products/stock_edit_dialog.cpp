#include "screens/products/stock_edit_dialog.h"

#include "utils/stock_figure.h"
#include "widgets/await_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

namespace ravelin::lookup {

StockEditDialog::StockEditDialog(const QString& label, qint64 current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("stockEditDialog"));
    setWindowTitle(QStringLiteral("Edit Stock"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Edit Stock"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* name = new QLabel(label, this);
    name->setObjectName(QStringLiteral("stockEditLabel"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSize(13);
    name->setFont(nameFont);
    column->addWidget(name);
    auto* now = new QLabel(QStringLiteral("Current: ") + QString::number(current), this);
    now->setObjectName(QStringLiteral("stockEditCurrent"));
    QFont nowFont = now->font();
    nowFont.setPointSize(12);
    now->setFont(nowFont);
    now->setStyleSheet(QStringLiteral("color: grey;"));
    column->addWidget(now);
    column->addWidget(new QLabel(QStringLiteral("New stock level"), this));
    field_ = new QLineEdit(QString::number(current), this);
    field_->setObjectName(QStringLiteral("stockEditField"));
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d*$")), field_));
    field_->setInputMethodHints(Qt::ImhPreferNumbers);
    column->addWidget(field_);

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    zero_ = buttons->addButton(QStringLiteral("Zero stock"), QDialogButtonBox::ActionRole);
    save_ = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    for (QPushButton* button : {cancel_, zero_, save_})
        button->setAutoDefault(false);
    column->addWidget(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(zero_, &QPushButton::clicked, this, [this] { finishWith(0); });
    const auto save = [this] {
        if (const std::optional<qint64> level = parseStockLevel(field_->text()))
            finishWith(*level);
    };
    connect(save_, &QPushButton::clicked, this, save);
    connect(field_, &QLineEdit::returnPressed, this, save);
    const auto follow = [this] { save_->setEnabled(parseStockLevel(field_->text()).has_value()); };
    connect(field_, &QLineEdit::textChanged, this, follow);
    follow();
    field_->setFocus();
    field_->selectAll();
}

void StockEditDialog::finishWith(qint64 level)
{
    level_ = level;
    accept();
}

QCoro::Task<std::optional<qint64>> editStockLevel(QWidget* context, QString label, qint64 current)
{
    auto* dialog = new StockEditDialog(label, current, context);
    auto chosen = std::make_shared<std::optional<qint64>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) {
        if (result == QDialog::Accepted)
            *chosen = dialog->level();
    });
    co_await ui::awaitDialog(dialog);
    co_return *chosen;
}

} // namespace ravelin::lookup
