/*
 * Turns a commit plan into a modeless-ready confirmation dialog, reading the plan only while
 * building, so later changes to it do not reach the text. The sentences go into a scrolling body,
 * while the buttons sit outside it and stay in view however long the list of shared bottles grows.
 * Nothing here touches stock: the outcome leaves only as the dialog's accepted or rejected result.
 */
#include "screens/bar/advent_commit_dialog.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "widgets/plain_label.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::bar {

namespace {

// The nouns bring their own leading space, and only exactly 1 takes the singular: 1 gives "1 set",
// 0 and 3 give "0 sets" and "3 sets".
QString committedCount(qint64 count, const QString& one, const QString& many)
{
    return QString::number(count) + (count == 1 ? one : many);
}

QString commitColourStyle(const QColor& colour)
{
    return QStringLiteral("color: %1;").arg(colour.name());
}

// A line of the body led by an icon.
void addBullet(QVBoxLayout* body, QWidget* parent, const QString& icon, const QString& text)
{
    // The icon is drawn once, with the parent's text colour and pixel ratio at this moment. The
    // labels belong to the parent; the row passes to the body when it is added.
    auto* row = new QHBoxLayout;
    auto* glyph = new QLabel(parent);
    glyph->setPixmap(
        ui::materialPixmap(icon, 18, parent->palette().color(QPalette::WindowText), parent->devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(ui::plainLabel(text, parent), 1);
    body->addLayout(row);
}

} // namespace

// Returns the dialog unshown, so the caller opens it and listens for its result. Sentences whose
// count is zero are left out; the one about no sale is always there.
QDialog* adventCommitDialog(QWidget* parent, const AdventCommitPlan& plan)
{
    auto* dialog = new QDialog(parent);
    // Closing by either button also deletes the dialog, so a caller must not keep a bare pointer
    // past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("commitDialog"));
    dialog->setWindowTitle(QStringLiteral("Commit to stock?"));
    auto* column = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* body = new QVBoxLayout(content);
    const qint64 built = plan.costing.buildableSets;
    if (plan.shopLines > 0)
        addBullet(body, content, QStringLiteral("storefront"),
            committedCount(plan.shopLines, QStringLiteral(" whole bottle"), QStringLiteral(" whole bottles"))
                + QStringLiteral(" off SHOP stock, as a £0.00 order tagged \"advent\"."));
    // With 0 buildable sets and 2 bar lines this reads "1 shot of each of 2 bar lines", and the
    // sentence on sets built is dropped; with 24 sets it reads "24 shots".
    if (plan.barLines > 0)
        addBullet(body, content, QStringLiteral("local_bar"),
            committedCount(std::max<qint64>(1, built), QStringLiteral(" shot"), QStringLiteral(" shots"))
                + QStringLiteral(" of each of ")
                + committedCount(plan.barLines, QStringLiteral(" bar line"), QStringLiteral(" bar lines"))
                + QStringLiteral(" off BRINDLE'S BAR, as a stock adjustment. No order is raised."));
    QLabel* noSale = ui::plainLabel(
        QStringLiteral("No sale is recorded — this will not appear in your takings, VAT or sales reports."), content);
    noSale->setForegroundRole(QPalette::PlaceholderText);
    body->addWidget(noSale);
    if (built > 0)
        body->addWidget(ui::plainLabel(
            QStringLiteral("This builds ") + committedCount(built, QStringLiteral(" set"), QStringLiteral(" sets")) + u'.',
            content));
    const QString bad = commitColourStyle(statusForeground(StatusTheme{}, StatusTone::bad));
    if (plan.anyEstimated()) {
        QLabel* estimated = ui::plainLabel(
            QStringLiteral("Some costs are estimated, so the recorded cost of this set will be approximate."), content);
        estimated->setStyleSheet(bad);
        body->addWidget(estimated);
    }
    if (!plan.alsoUsedElsewhere.isEmpty()) {
        QLabel* heading = ui::boldPlainLabel(QStringLiteral("Also used elsewhere"), content);
        heading->setObjectName(QStringLiteral("alsoUsedElsewhere"));
        body->addWidget(heading);
        for (const auto& [title, names] : plan.alsoUsedElsewhere) {
            // The count is one bottle for this set plus one for each other set named, so a single
            // other set gives 2. The arg call binds to the last literal alone, so a percent sign
            // in a title or set name is left as it is.
            QLabel* entry = ui::plainLabel(title + QStringLiteral(" is also in ") + names.join(QStringLiteral(", "))
                    + QStringLiteral(" — committing both needs %1 bottles.").arg(names.size() + 1),
                content);
            entry->setStyleSheet(bad);
            body->addWidget(entry);
        }
    }
    body->addStretch(1);
    // Handed over only once its layout is in place, as QScrollArea requires; the scroll area then
    // owns the content.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    // The roles, not the captions, decide which signal a click raises, so the captions can change
    // freely.
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Commit"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}

} // namespace ravelin::bar
