#pragma once

#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace ravelin::design {
class AboutFooter;
}

namespace ravelin {

// One section of a screen's help: a heading (may be empty) and a plain-text body whose
// line breaks and bullets are shown as typed.
struct HelpSection {
    QString heading;
    QString body;
};

// Opens the help dialog over the context widget and returns at once. Every text is
// shown as plain text, never as markup.
QDialog* showHelpDialog(QWidget* context, const QString& title, const QList<HelpSection>& sections);

// The about footer every help dialog ends with, naming the support address of the
// context's container.
design::AboutFooter* helpAboutFooter(QWidget* context, QWidget* parent);

} // namespace ravelin
