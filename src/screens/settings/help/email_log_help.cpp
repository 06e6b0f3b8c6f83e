/*
 * Supplies the help text of the email log as a fixed list of titled sections and opens it in the
 * shared help dialog. The sections are built afresh on each call and depend on no setting, store
 * or outbox record, so the same text appears whatever the log is showing. The dialog function is
 * the only consumer here, and the list can also be fetched without opening a window.
 */
#include "screens/settings/help/email_log_help.h"

namespace ravelin::settings {

// Status and button names such as "Waiting to send" and "Retry" are quoted here as plain text.
// Renaming one on a screen therefore needs the same edit in this prose, as nothing links the two.
QList<HelpSection> emailLogHelpSections()
{
    // Each entry is a title followed by its body, and the position in the list is the reading
    // order. The compiler joins neighbouring literals without adding anything between them, so a
    // piece that continues a sentence has to end in a space. Bullets are ordinary characters
    // separated by \n, not a list structure.
    return {
        {QStringLiteral("What this shows"),
            QStringLiteral("Every email the app has sent — VAT receipts, purchase orders and reports — with whether it "
                           "actually reached the recipient. Use it to answer \"did the customer get their receipt?\" "
                           "without guessing.")},
        {QStringLiteral("What the statuses mean"),
            QStringLiteral("• Sent — accepted for delivery.\n"
                           "• Waiting to send — queued. Normal if the till has just lost internet: it will send by "
                           "itself when the connection returns. This is not a failure.\n"
                           "• Sending… — in progress.\n"
                           "• Not sent — it failed. The reason is shown underneath; a mistyped address is the "
                           "commonest cause. Tap Retry, or use Share on the original screen to send it by hand.")},
        {QStringLiteral("Retry"),
            QStringLiteral("Retry asks the server to try the same email again. It is only offered for emails that "
                           "genuinely failed — an email already sent cannot be sent again by accident, which is "
                           "deliberate: it stops a customer receiving two copies of the same receipt. To send a "
                           "receipt to a DIFFERENT address, use \"Send to a different address\" on the receipt "
                           "itself.")},
        {QStringLiteral("\"opened\""),
            QStringLiteral("A green \"opened\" tag means the recipient definitely opened the email. Its ABSENCE means "
                           "nothing at all — most email programs block the invisible tracking image by default, so "
                           "plenty of people read an email without it ever showing as opened. Treat it as good news "
                           "when it appears, and never as a problem when it does not.")},
        {QStringLiteral("Addresses that stop themselves"),
            QStringLiteral("If an email hard-bounces (the address does not exist) or someone marks it as spam, that "
                           "address is automatically blocked from future sends. This protects the shop: repeatedly "
                           "emailing dead addresses is what makes email providers start treating ALL your email as "
                           "spam — including receipts to good customers. If a blocked address was a mistake, get in "
                           "touch and it can be cleared.")},
        {QStringLiteral("Why an email might not send"),
            QStringLiteral("The address was wrong or rejected; the address is blocked after a previous bounce or spam "
                           "complaint; the shop has hit its daily sending limit (the reason will say so); or the app "
                           "version on this device is too old to send email (update it). In every case the Share "
                           "option on the original screen still works, because it does not depend on the internet or "
                           "the sending service.")},
    };
}

// The context widget is handed to the dialog function untouched; nothing here keeps it.
void showEmailLogHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Email log"), emailLogHelpSections());
}

} // namespace ravelin::settings
