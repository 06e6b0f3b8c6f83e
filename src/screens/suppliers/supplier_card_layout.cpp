#include "screens/suppliers/supplier_card_layout.h"

#include "design/status_tone.h"
#include "utils/money_text.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

namespace ravelin::suppliers {

namespace {

constexpr int kPad = 12;
constexpr int kGap = 6;
constexpr int kButtonSide = 28;
constexpr int kChevronSide = 20;
constexpr int kIconSide = 14;
constexpr int kColumnGap = 16;
constexpr int kPanelPad = 8;
constexpr int kRowPad = 4; // a dense invoice row's padding above and below

QFont scaled(QFont font, double factor, QFont::Weight weight = QFont::Normal)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

// Items placed left to right, wrapping onto a new line when the next does not fit.
class Flow {
public:
    Flow(int left, int top, int width) : left_(left), right_(left + width), x_(left), top_(top), y_(top) {}

    QRect place(QSize size)
    {
        if (x_ > left_ && x_ + size.width() > right_) {
            x_ = left_;
            y_ += line_ + kGap / 2;
            line_ = 0;
        }
        size.setWidth(std::min(size.width(), right_ - x_));
        const QRect at(QPoint(x_, y_), size);
        x_ += size.width() + kGap;
        line_ = std::max(line_, size.height());
        return at;
    }
    // Below the last line; the top when nothing was placed.
    int bottom() const { return x_ == left_ && line_ == 0 ? top_ : y_ + line_; }

private:
    int left_;
    int right_;
    int x_;
    int top_;
    int y_;
    int line_ = 0;
};

class Builder {
public:
    Builder(const CardFonts& fonts, SupplierCardLayout& layout) : fonts_(fonts), layout_(layout) {}

    QSize textSize(const QString& text, CardItem::Style style) const
    {
        return {fonts_.advance(style, text), fonts_.of(style).metrics.height()};
    }
    int lineHeight(CardItem::Style style) const { return fonts_.of(style).metrics.height(); }

    void text(const QRect& rect, const QString& value, CardItem::Style style, int flags = Qt::AlignLeft | Qt::AlignVCenter)
    {
        layout_.items.append({CardItem::Kind::text, rect, value, QString(), StatusTone::neutral, style, flags});
    }
    void icon(const QRect& rect, const QString& name, CardItem::Style style)
    {
        layout_.items.append({CardItem::Kind::icon, rect, QString(), name, StatusTone::neutral, style, 0});
    }
    QSize pillSize(const CardPill& pill) const
    {
        const int icon = pill.icon.isEmpty() ? 0 : kIconSide + 4;
        return {fonts_.pillAdvance(pill.text) + icon + 14, std::max(fonts_.pill.metrics.height(), kIconSide) + 6};
    }
    void pill(const QRect& rect, const CardPill& value)
    {
        layout_.items.append({CardItem::Kind::pill, rect, value.text, value.icon, value.tone, CardItem::Style::small, 0});
    }
    QSize chipSize(const CardChip& chip) const
    {
        const int icon = chip.icon.isEmpty() ? 0 : kIconSide + 4;
        return {fonts_.advance(CardItem::Style::small, chip.text) + icon + 14,
            std::max(fonts_.small.metrics.height(), kIconSide) + 6};
    }
    void chip(const QRect& rect, const CardChip& value)
    {
        layout_.items.append({CardItem::Kind::chip, rect, value.text, value.icon, StatusTone::neutral, CardItem::Style::primary, 0});
    }
    void add(CardItem::Kind kind, const QRect& rect) { layout_.items.append({kind, rect, {}, {}, StatusTone::neutral, CardItem::Style::body, 0}); }

    // The room an amount takes: that of a wide one of its length, so that amounts,
    // nearly all different, are not measured one by one.
    int amountWidth(const QString& amount) const
    {
        static const QString kWide = QStringLiteral("£000,000.00");
        if (amount.size() > kWide.size())
            return textSize(amount, CardItem::Style::strong).width();
        return textSize(kWide.right(amount.size() - 1).prepend(u'£'), CardItem::Style::strong).width();
    }

    // The header: the name beside the delete button and the chevron.
    int header(const SupplierCardView& view, int left, int top, int width)
    {
        const int height = std::max(lineHeight(CardItem::Style::name), kButtonSide);
        const QRect chevron(left + width - kChevronSide, top + (height - kChevronSide) / 2, kChevronSide, kChevronSide);
        layout_.deleteButton = QRect(chevron.left() - 4 - kButtonSide, top + (height - kButtonSide) / 2, kButtonSide, kButtonSide);
        add(CardItem::Kind::deleteButton, layout_.deleteButton);
        add(CardItem::Kind::chevron, chevron);
        text(QRect(left, top, std::max(0, layout_.deleteButton.left() - 8 - left), height), view.name, CardItem::Style::name);
        return top + height;
    }

    int registration(const RegistrationLine& line, int left, int top, int width)
    {
        if (line.isEmpty())
            return top;
        Flow flow(left, top, width);
        if (!line.text.isEmpty())
            text(flow.place(textSize(line.text, CardItem::Style::muted)), line.text, CardItem::Style::muted);
        for (const QString& number : line.numbers)
            text(flow.place(textSize(number, CardItem::Style::number)), number, CardItem::Style::number);
        return flow.bottom() + 4;
    }

    int standing(const StandingLine& line, int left, int top, int width)
    {
        if (line.isEmpty())
            return top;
        Flow flow(left, top, width);
        const int pillHeight = pillSize(CardPill{QStringLiteral("X"), {}, QStringLiteral("x")}).height();
        const auto label = [&](const QString& value, CardItem::Style style) {
            const QSize size = textSize(value, style);
            text(flow.place({size.width(), pillHeight}), value, style);
        };
        if (!line.compliance.isEmpty()) {
            label(QStringLiteral("Compliance:"), CardItem::Style::muted);
            for (const CardPill& value : line.compliance)
                pill(flow.place(pillSize(value)), value);
            if (!line.checked.isEmpty())
                label(line.checked, CardItem::Style::muted);
        }
        if (line.prices) {
            label(QStringLiteral("Prices:"), CardItem::Style::muted);
            pill(flow.place(pillSize(*line.prices)), *line.prices);
            if (!line.imported.isEmpty())
                label(line.imported, CardItem::Style::muted);
        }
        return flow.bottom() + kGap;
    }

    int details(const SupplierCardView& view, int left, int top, int width)
    {
        int y = top;
        const int line = lineHeight(CardItem::Style::muted);
        for (const CardContact& contact : view.contacts) {
            icon(QRect(left, y + (line - kIconSide) / 2, kIconSide, kIconSide), contact.icon, CardItem::Style::muted);
            text(QRect(left + kIconSide + 4, y, std::max(0, width - kIconSide - 4), line), contact.text, CardItem::Style::muted);
            y += line + 2;
        }
        if (!view.chips.isEmpty()) {
            Flow flow(left, y + 2, width);
            for (const CardChip& value : view.chips)
                chip(flow.place(chipSize(value)), value);
            y = flow.bottom() + 4;
        }
        if (!view.brands.isEmpty()) {
            const QFontMetrics& metrics = fonts_.small.metrics;
            // Wrapped only when one line cannot hold it, as wrapping is the costly part.
            const int height = fonts_.advance(CardItem::Style::primary, view.brands) < width
                ? metrics.height()
                : metrics.boundingRect(QRect(left, y, width, 10'000), Qt::TextWordWrap, view.brands).height();
            text(QRect(left, y, width, height), view.brands, CardItem::Style::primary,
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
            y += height;
        }
        return y;
    }

    int panel(const OutstandingPanel& panel, int left, int top, int width)
    {
        const qsizetype frame = layout_.items.size();
        add(CardItem::Kind::panel, {});
        const int inner = left + kPanelPad;
        const int innerWidth = std::max(0, width - 2 * kPanelPad);
        int y = top + kPanelPad;
        const int head = std::max(lineHeight(CardItem::Style::strong), 16);
        icon(QRect(inner, y + (head - 16) / 2, 16, 16), QStringLiteral("receipt_long"), CardItem::Style::body);
        const QString total = money::grouped(panel.totalPence);
        const int totalWidth = amountWidth(total);
        text(QRect(inner + innerWidth - totalWidth, y, totalWidth, head), total, CardItem::Style::strong, Qt::AlignRight | Qt::AlignVCenter);
        text(QRect(inner + 20, y, std::max(0, innerWidth - 20 - totalWidth - 8), head),
            QStringLiteral("Outstanding (") + QString::number(panel.count) + u')', CardItem::Style::strong);
        y += head + 4;
        if (panel.overdue > 0) {
            const CardPill overdue{QString::number(panel.overdue) + QStringLiteral(" overdue"), StatusTone::bad,
                QStringLiteral("warning_amber")};
            const QSize size = pillSize(overdue);
            pill(QRect(QPoint(inner, y), QSize(std::min(size.width(), innerWidth), size.height())), overdue);
            y += size.height() + 4;
        }
        for (const SupplierInvoice& invoice : panel.rows)
            y = invoiceRow(invoice, inner, y, innerWidth);
        if (panel.more > 0) {
            const int line = lineHeight(CardItem::Style::muted);
            text(QRect(inner, y + 2, innerWidth, line),
                QStringLiteral("+") + QString::number(panel.more) + QStringLiteral(" more — open the supplier to see all"),
                CardItem::Style::muted);
            y += line + 2;
        }
        const int bottom = y + kPanelPad;
        layout_.items[frame].rect = QRect(left, top, width, bottom - top);
        return bottom;
    }

    // A dense invoice row: the date over "Inv …" at the left; the amount and the status
    // pill at the right.
    int invoiceRow(const SupplierInvoice& invoice, int left, int top, int width)
    {
        const QString number = invoiceRowNumber(invoice);
        const int dateLine = lineHeight(CardItem::Style::small);
        const int numberLine = number.isEmpty() ? 0 : lineHeight(CardItem::Style::muted);
        const CardPill status{invoice.statusLabel, invoice.statusTone, QString()};
        const QSize pillAt = pillSize(status);
        const int height = std::max(dateLine + numberLine, pillAt.height()) + 2 * kRowPad;
        const QRect row(left, top, width, height);
        const QRect pillRect(row.right() - pillAt.width() + 1, top + (height - pillAt.height()) / 2, pillAt.width(), pillAt.height());
        pill(pillRect, status);
        const QString amount = money::grouped(invoice.amountPence);
        const int amountAt = amountWidth(amount);
        text(QRect(pillRect.left() - 8 - amountAt, top, amountAt, height), amount, CardItem::Style::strong,
            Qt::AlignRight | Qt::AlignVCenter);
        const int textWidth = std::max(0, pillRect.left() - 16 - amountAt - left);
        const int textTop = top + (height - dateLine - numberLine) / 2;
        text(QRect(left, textTop, textWidth, dateLine), invoiceRowDate(invoice), CardItem::Style::small);
        if (!number.isEmpty())
            text(QRect(left, textTop + dateLine, textWidth, numberLine), number, CardItem::Style::muted);
        layout_.invoiceRows.append({row, invoice.id});
        return top + height;
    }

private:
    const CardFonts& fonts_;
    SupplierCardLayout& layout_;
};

} // namespace

QString SupplierCardLayout::invoiceAt(const QPoint& at) const
{
    for (const auto& [rect, id] : invoiceRows) {
        if (rect.contains(at))
            return id;
    }
    return QString();
}

static QFont numberFont(const QFont& base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF() * 0.8);
    return font;
}

CardFonts::CardFonts(const QFont& base)
    : pill(scaled(base, 0.8, QFont::DemiBold))
    , name(scaled(base, 1.0, QFont::Bold))
    , body(base)
    , strong(scaled(base, 1.0, QFont::DemiBold))
    , small(scaled(base, 0.85))
    , number(numberFont(base))
{
}

int CardFonts::measured(std::size_t slot, const CardFace& face, const QString& text) const
{
    QHash<QString, int>& known = advances_[slot];
    auto found = known.constFind(text);
    if (found == known.cend()) {
        // One pixel over the rounded width, so that a text drawn in its measured room
        // is never elided by a fraction.
        found = known.insert(text, face.metrics.horizontalAdvance(text) + 1);
    }
    return *found;
}

int CardFonts::advance(CardItem::Style style, const QString& text) const
{
    return measured(std::size_t(style), of(style), text);
}

int CardFonts::pillAdvance(const QString& text) const { return measured(advances_.size() - 1, pill, text); }

const CardFace& CardFonts::of(CardItem::Style style) const
{
    switch (style) {
    case CardItem::Style::name:
        return name;
    case CardItem::Style::body:
        return body;
    case CardItem::Style::strong:
        return strong;
    case CardItem::Style::number:
        return number;
    case CardItem::Style::small:
    case CardItem::Style::muted:
    case CardItem::Style::primary:
        break;
    }
    return small;
}

SupplierCardLayout layoutSupplierCard(const SupplierCardView& view, int width, const CardFonts& fonts)
{
    SupplierCardLayout layout;
    layout.width = width;
    layout.items.reserve(48);
    Builder build(fonts, layout);
    const int left = kPad;
    const int inner = std::max(0, width - 2 * kPad);
    int y = build.header(view, left, kPad, inner) + 4;
    y = build.registration(view.registration, left, y, inner);
    y = build.standing(view.standing, left, y, inner);
    if (!view.outstanding) {
        y = build.details(view, left, y, inner);
    } else if (inner >= SupplierCardLayout::kSideBySideWidth) {
        layout.sideBySide = true;
        const int half = (inner - kColumnGap) / 2;
        const int details = build.details(view, left, y, half);
        const int panel = build.panel(*view.outstanding, left + half + kColumnGap, y, inner - half - kColumnGap);
        y = std::max(details, panel);
    } else {
        y = build.details(view, left, y, inner);
        y = build.panel(*view.outstanding, left, y + kGap, inner);
    }
    layout.height = y + kPad;
    return layout;
}

} // namespace ravelin::suppliers
