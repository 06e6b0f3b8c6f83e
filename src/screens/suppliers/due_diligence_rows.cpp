#include "screens/suppliers/due_diligence_rows.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "utils/suppliers/due_diligence_register.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace ravelin::suppliers {

namespace {

constexpr int kPad = 8;
constexpr int kCheckWidth = 120;
constexpr int kReviewWidth = 104;
constexpr int kButtonSide = 28;
constexpr int kActionWidth = 2 * kButtonSide + 3 * 4;
constexpr int kCellsHeight = 60;
constexpr int kNoteHeight = 20;

QString shortDate(const QDateTime& at)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(at, QStringLiteral("d MMM yyyy"));
}

QFont sized(QFont font, double factor, int weight = QFont::Normal)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QString referenceLine(const SupplierCompliance& entry, CheckType type)
{
    if (!entry.canCheck(type))
        return QStringLiteral("No ") + checkReferenceLabel(type);
    switch (type) {
    case CheckType::awrs:
        return *entry.supplier.awrsUrn;
    case CheckType::vat:
        return *entry.supplier.vatNumber;
    case CheckType::companiesHouse:
        break;
    }
    return *entry.supplier.companyRegNumber;
}

} // namespace

void DueDiligenceRowModel::setRows(QList<SupplierCompliance> rows, QDateTime now)
{
    beginResetModel();
    rows_ = std::move(rows);
    now_ = std::move(now);
    endResetModel();
}

void DueDiligenceRowModel::setBusy(QSet<QString> busy)
{
    QSet<QString> changed = busy;
    changed.unite(busy_);
    busy_ = std::move(busy);
    for (const QString& id : changed) {
        const int row = rowOf(id);
        if (row >= 0)
            emit dataChanged(index(row), index(row));
    }
}

int DueDiligenceRowModel::rowOf(const QString& supplierId) const
{
    for (qsizetype row = 0; row < rows_.size(); ++row) {
        if (rows_[row].supplier.id == supplierId)
            return int(row);
    }
    return -1;
}

int DueDiligenceRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant DueDiligenceRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const SupplierCompliance& entry = rows_.at(index.row());
    if (role == SupplierIdRole)
        return entry.supplier.id;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return entry.supplier.name;
    return {};
}

DueDiligenceRowGeometry dueDiligenceRowGeometry(const QRect& rect)
{
    DueDiligenceRowGeometry geometry;
    const int top = rect.top() + kPad;
    const int height = kCellsHeight - 2 * kPad;
    int right = rect.right() - kPad;
    const int buttonTop = top + (height - kButtonSide) / 2;
    geometry.certificate = QRect(right - kButtonSide + 1, buttonTop, kButtonSide, kButtonSide);
    geometry.checkNow = geometry.certificate.translated(-kButtonSide - 4, 0);
    right -= kActionWidth;
    geometry.review = QRect(right - kReviewWidth + 1, top, kReviewWidth, height);
    right -= kReviewWidth;
    for (int i = 2; i >= 0; --i) {
        geometry.checks[std::size_t(i)] = QRect(right - kCheckWidth + 1, top, kCheckWidth, height);
        right -= kCheckWidth;
    }
    geometry.supplier = QRect(rect.left() + kPad, top, std::max(0, right - rect.left() - kPad), height);
    geometry.notes = QRect(rect.left() + kPad, rect.top() + kCellsHeight, rect.width() - 2 * kPad,
        std::max(0, rect.height() - kCellsHeight - 1));
    return geometry;
}

QString certificateToolTip(const SupplierCompliance& entry)
{
    const QList<DueDiligenceCheck> checks = entry.ran();
    if (checks.isEmpty())
        return QStringLiteral("No certificate yet");
    if (checks.size() > 1)
        return QStringLiteral("Certificates");
    const DueDiligenceCheck& check = checks.first();
    return (check.pdfStoragePath ? QStringLiteral("Open the ") : QStringLiteral("Generate the ")) + checkTypeLabel(check.type)
        + QStringLiteral(" certificate");
}

QString certificateEntryText(const DueDiligenceCheck& check)
{
    return checkTypeLabel(check.type)
        + (check.pdfStoragePath ? QStringLiteral(" certificate") : QStringLiteral(" \u2014 generate"));
}

void DueDiligenceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DueDiligenceRowModel*>(index.model());
    if (!model)
        return;
    const SupplierCompliance& entry = model->entryAt(index.row());
    const QDateTime& now = model->now();
    const StatusTheme theme;
    const QPalette& palette = option.palette;
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    const DueDiligenceRowGeometry geometry = dueDiligenceRowGeometry(option.rect);
    painter->save();
    painter->fillRect(option.rect, statusTint(theme, registerRowTone(entry, now)));
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    const QFont base = option.font;
    QFont name = sized(base, 1.0, QFont::DemiBold);
    name.setUnderline(true);
    painter->setFont(name);
    painter->setPen(palette.color(QPalette::Text));
    const QFontMetrics nameMetrics(name);
    const QRect nameRect(geometry.supplier.left(), geometry.supplier.top(), geometry.supplier.width() - 18, nameMetrics.height());
    const QString shownName = nameMetrics.elidedText(entry.supplier.name, Qt::ElideRight, nameRect.width());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, shownName);
    const QIcon open = ui::materialIcon(QStringLiteral("open_in_new"), secondary, 14);
    open.paint(painter, QRect(nameRect.left() + nameMetrics.horizontalAdvance(shownName) + 4, nameRect.top() + 1, 14, 14));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(base.pointSizeF() * 0.8);
    painter->setFont(mono);
    const QFontMetrics monoMetrics(mono);
    int y = nameRect.bottom() + 2;
    for (CheckType type : kCheckTypes) {
        painter->setPen(entry.canCheck(type) ? secondary : statusForeground(theme, StatusTone::warning));
        painter->drawText(QRect(geometry.supplier.left(), y, geometry.supplier.width(), monoMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            monoMetrics.elidedText(referenceLine(entry, type), Qt::ElideRight, geometry.supplier.width()));
        y += monoMetrics.height();
    }

    const QFont small = sized(base, 0.85);
    const QFont strong = sized(base, 0.9, QFont::DemiBold);
    for (std::size_t i = 0; i < kCheckTypes.size(); ++i) {
        const QRect cell = geometry.checks[i];
        const CheckCellStatus status = checkCellStatus(entry, kCheckTypes[i]);
        const int line = QFontMetrics(small).height();
        painter->setFont(small);
        painter->setPen(secondary);
        painter->drawText(QRect(cell.left(), cell.top(), cell.width(), line), Qt::AlignLeft, checkCellLabel(kCheckTypes[i]));
        painter->setFont(strong);
        painter->setPen(statusForeground(theme, status.tone));
        painter->drawText(QRect(cell.left(), cell.top() + line, cell.width() - 4, QFontMetrics(strong).height()), Qt::AlignLeft,
            QFontMetrics(strong).elidedText(status.text, Qt::ElideRight, cell.width() - 4));
        if (status.checkedAt) {
            painter->setFont(small);
            painter->setPen(secondary);
            painter->drawText(QRect(cell.left(), cell.top() + line + QFontMetrics(strong).height(), cell.width(), line),
                Qt::AlignLeft, shortDate(*status.checkedAt));
        }
    }

    const int line = QFontMetrics(small).height();
    painter->setFont(small);
    painter->setPen(secondary);
    painter->drawText(QRect(geometry.review.left(), geometry.review.top(), geometry.review.width(), line), Qt::AlignLeft,
        QStringLiteral("Next review"));
    const std::optional<QDateTime> due = entry.nextReviewDue();
    const bool overdue = entry.isOverdue(now);
    QFont dueFont = overdue ? sized(base, 0.9, QFont::Bold) : small;
    painter->setFont(dueFont);
    painter->setPen(overdue ? statusForeground(theme, StatusTone::warning) : palette.color(QPalette::Text));
    painter->drawText(QRect(geometry.review.left(), geometry.review.top() + line, geometry.review.width(), line + 2),
        Qt::AlignLeft, due ? shortDate(*due) : QStringLiteral("\u2014"));
    if (overdue)
        painter->drawText(QRect(geometry.review.left(), geometry.review.top() + 2 * line + 2, geometry.review.width(), line + 2),
            Qt::AlignLeft, QStringLiteral("OVERDUE"));

    if (model->isBusy(entry.supplier.id)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->drawArc(geometry.checkNow.adjusted(6, 6, -6, -6), 90 * 16, 270 * 16);
    } else {
        const bool runnable = !entry.runnableChecks().isEmpty();
        const QColor buttonColour = palette.color(runnable ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        ui::materialIcon(QStringLiteral("fact_check"), buttonColour, 20).paint(painter, geometry.checkNow.adjusted(4, 4, -4, -4));
        const QList<DueDiligenceCheck> ran = entry.ran();
        const bool stored = std::ranges::any_of(ran, [](const DueDiligenceCheck& check) { return check.pdfStoragePath.has_value(); });
        const QColor pdfColour = palette.color(ran.isEmpty() ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        ui::materialIcon(stored ? QStringLiteral("picture_as_pdf") : QStringLiteral("picture_as_pdf_outlined"), pdfColour, 20)
            .paint(painter, geometry.certificate.adjusted(4, 4, -4, -4));
    }

    const QList<RegisterNote> notes = registerNotes(entry);
    painter->setFont(small);
    int noteTop = geometry.notes.top();
    for (const RegisterNote& note : notes) {
        const QColor colour = statusForeground(theme, note.tone);
        ui::materialIcon(note.mismatch ? QStringLiteral("warning_amber") : QStringLiteral("info_outline"), colour, 14)
            .paint(painter, QRect(geometry.notes.left(), noteTop + 3, 14, 14));
        painter->setPen(palette.color(QPalette::Text));
        const QRect text(geometry.notes.left() + 20, noteTop, geometry.notes.width() - 20, kNoteHeight);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(note.text, Qt::ElideRight, text.width()));
        noteTop += kNoteHeight;
    }
    painter->restore();
}

QSize DueDiligenceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DueDiligenceRowModel*>(index.model());
    const qsizetype notes = model ? registerNotes(model->entryAt(index.row())).size() : 0;
    const QFontMetrics metrics(option.font);
    const int cells = std::max(kCellsHeight, 2 * kPad + metrics.height() + 3 * metrics.height() * 8 / 10 + 6);
    return {option.rect.width(), cells + int(notes) * kNoteHeight + (notes > 0 ? kPad / 2 : 0) + 1};
}

bool DueDiligenceRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* rows = qobject_cast<const DueDiligenceRowModel*>(model);
    if (mouse->button() != Qt::LeftButton || !rows)
        return false;
    const SupplierCompliance& entry = rows->entryAt(index.row());
    const DueDiligenceRowGeometry geometry = dueDiligenceRowGeometry(option.rect);
    const QPoint at = mouse->position().toPoint();
    const QString id = entry.supplier.id;
    if (geometry.supplier.contains(at)) {
        emit openRequested(id);
        return true;
    }
    if (rows->isBusy(id))
        return false;
    if (geometry.checkNow.contains(at) && !entry.runnableChecks().isEmpty()) {
        emit checkRequested(id);
        return true;
    }
    if (geometry.certificate.contains(at) && !entry.ran().isEmpty()) {
        emit certificateRequested(id, mouse->globalPosition().toPoint());
        return true;
    }
    return false;
}

bool DueDiligenceRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* rows = qobject_cast<const DueDiligenceRowModel*>(index.model());
    if (event->type() != QEvent::ToolTip || !rows)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const SupplierCompliance& entry = rows->entryAt(index.row());
    const DueDiligenceRowGeometry geometry = dueDiligenceRowGeometry(option.rect);
    QString tip;
    if (rows->isBusy(entry.supplier.id))
        tip.clear();
    else if (geometry.checkNow.contains(event->pos()))
        tip = checkNowToolTip(entry.runnableChecks());
    else if (geometry.certificate.contains(event->pos()))
        tip = certificateToolTip(entry);
    else if (geometry.notes.contains(event->pos())) {
        const qsizetype note = (event->pos().y() - geometry.notes.top()) / kNoteHeight;
        const QList<RegisterNote> notes = registerNotes(entry);
        if (note >= 0 && note < notes.size())
            tip = notes.at(note).text;
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace ravelin::suppliers
