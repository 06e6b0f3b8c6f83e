#include "screens/pos/till_dialog_parts.h"

#include "design/widgets/theme.h"
#include "utils/pence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::pos {

void applyAmountRule(QLineEdit* edit)
{
    static const QRegularExpression rule(QStringLiteral("[0-9]*\\.?[0-9]{0,2}"));
    edit->setValidator(new QRegularExpressionValidator(rule, edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

std::optional<double> readAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

qint64 flooredPence(double pounds) { return pence::rounded(std::floor(pounds * 100 + 1e-6)); }

QLabel* errorLine(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("errorLine"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setStyleSheet(design::errorTextStyle(parent->palette()));
    line->hide();
    return line;
}

void setErrorLine(QLabel* line, const QString& message)
{
    line->setText(message);
    line->setVisible(!message.isEmpty());
}

QString errorLineText(const QLabel* line) { return line->isHidden() ? QString() : line->text(); }

QPushButton* dialogButton(const QString& text, QWidget* parent, bool flat)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFlat(flat);
    return button;
}

AffixedField::AffixedField(const QString& label, const QString& prefix, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    prefix_ = new QLabel(prefix, this);
    prefix_->setTextFormat(Qt::PlainText);
    prefix_->setVisible(!prefix.isEmpty());
    edit_ = new QLineEdit(this);
    suffix_ = new QLabel(this);
    suffix_->setTextFormat(Qt::PlainText);
    suffix_->hide();
    row->addWidget(prefix_);
    row->addWidget(edit_, 1);
    row->addWidget(suffix_);
    column->addLayout(row);
    caption->setBuddy(edit_);
}

} // namespace ravelin::pos
