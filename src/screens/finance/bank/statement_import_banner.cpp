/*
 * Lays out an icon, a smaller line of text and an "Import" button in one row, and runs the
 * caller's action when the button is clicked.
 */
#include "screens/finance/bank/statement_import_banner.h"

#include "design/widgets/material_icon.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ravelin::payables {

StatementImportBanner::StatementImportBanner(std::function<void()> onImport, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statementImportBanner"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto* row = new QHBoxLayout(this);
    const QColor ink = palette().color(QPalette::WindowText);
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("upload_file"), 20, ink));
    row->addWidget(icon);
    QLabel* text = ui::plainLabel(QStringLiteral("Import a new statement (CSV or OFX)"), this);
    QFont small = text->font();
    // Nine tenths of the label's own size, so 10 pt becomes 9 pt.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    text->setFont(small);
    row->addWidget(text, 1);
    import_ = new QPushButton(ui::materialIcon(QStringLiteral("add"), ink, 18), QStringLiteral("Import"), this);
    // Keeps Enter from pressing the button when the banner sits in a dialog.
    import_->setAutoDefault(false);
    // The action moves into the connection and lives as long as it does, so whatever it captures
    // must stay valid while the banner exists. It must not be empty, since calling an empty
    // std::function throws.
    connect(import_, &QPushButton::clicked, this, [onImport = std::move(onImport)] { onImport(); });
    row->addWidget(import_);
}

} // namespace ravelin::payables
