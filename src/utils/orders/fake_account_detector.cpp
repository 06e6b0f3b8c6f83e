/*
 * Collects readable reasons why a customer account may be fake, from its e-mail domain, telltale
 * words and the shape of its name. A customer with orders gets none. The domain and keyword tables
 * are built on first use and then shared by later calls, and each of the three tests adds at most
 * one reason.
 */
#include "utils/orders/fake_account_detector.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace ravelin {

namespace {

// Throw-away mailbox services, matched as whole domains.
const QSet<QString>& disposableDomains()
{
    // Entries are lower case because reasons lowers the e-mail before looking its domain up. Only
    // an equal domain matches, so a subdomain of a listed one does not.
    static const QSet<QString> domains{
        QStringLiteral("mailinator.com"), QStringLiteral("guerrillamail.com"), QStringLiteral("guerrillamail.net"),
        QStringLiteral("guerrillamail.org"), QStringLiteral("guerrillamailblock.com"), QStringLiteral("sharklasers.com"),
        QStringLiteral("grr.la"), QStringLiteral("10minutemail.com"), QStringLiteral("tempmail.com"),
        QStringLiteral("temp-mail.org"), QStringLiteral("tempmail.net"), QStringLiteral("tempinbox.com"),
        QStringLiteral("tempail.com"), QStringLiteral("tempr.email"), QStringLiteral("yopmail.com"),
        QStringLiteral("throwawaymail.com"), QStringLiteral("trashmail.com"), QStringLiteral("trashmail.net"),
        QStringLiteral("getnada.com"), QStringLiteral("dispostable.com"), QStringLiteral("maildrop.cc"),
        QStringLiteral("mailnesia.com"), QStringLiteral("mintemail.com"), QStringLiteral("mytemp.email"),
        QStringLiteral("fakeinbox.com"), QStringLiteral("spamgourmet.com"), QStringLiteral("mailcatch.com"),
        QStringLiteral("emailondeck.com"), QStringLiteral("discard.email"), QStringLiteral("mohmal.com"),
        QStringLiteral("burnermail.io"), QStringLiteral("spambox.us"), QStringLiteral("mailnull.com"),
        QStringLiteral("moakt.com"), QStringLiteral("emailfake.com"), QStringLiteral("fakemailgenerator.com"),
        QStringLiteral("1secmail.com"), QStringLiteral("mail.tm"), QStringLiteral("inboxkitten.com"),
        QStringLiteral("throwam.com"),
    };
    return domains;
}

// The plain word is kept beside its pattern for use in the reason text.
struct Keyword {
    QString word;
    QRegularExpression pattern;
};

// In the order they are tried; each a whole word: not beside an unaccented Latin
// letter, a digit or "_". Compiled once.
const std::vector<Keyword>& keywords()
{
    static const std::vector<Keyword> list = [] {
        std::vector<Keyword> made;
        // Order matters when several words occur, since reasons reports the first that matches:
        // "demo test" is reported as "test".
        for (const char* word : {"test", "demo", "fake", "bot", "spam", "dummy", "sample", "foobar", "noreply",
                 "no-reply", "donotreply", "do-not-reply", "noemail", "notreal", "invalid"}) {
            const QString text = QString::fromLatin1(word);
            // The look-arounds check the neighbours without consuming them, so "test" is found in
            // "test.user" and at either end of the text, but not in "contest" or "test1".
            QRegularExpression pattern(QStringLiteral("(?<![A-Za-z0-9_])") + QRegularExpression::escape(text)
                + QStringLiteral("(?![A-Za-z0-9_])"));
            pattern.optimize();
            made.push_back({text, std::move(pattern)});
        }
        return made;
    }();
    return list;
}

} // namespace

bool FakeAccountDetector::looksRandom(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Short names hold too few letters to judge, and a blank inside, as between a first name and a
    // surname, rules the test out.
    if (trimmed.size() <= 4 || trimmed.contains(u' '))
        return false;
    qsizetype vowels = 0;
    for (const QChar c : trimmed.toLower()) {
        if (QStringView(u"aeiou").contains(c))
            ++vowels;
    }
    // Fewer than one vowel in ten characters looks random: "bcdfgh" has none of 6 and counts,
    // "schwartz" has 1 of 8, 0.125, and does not. Up to ten characters, a single vowel is enough
    // to pass.
    return double(vowels) / double(trimmed.size()) < 0.1;
}

QStringList FakeAccountDetector::reasons(const ShopifyCustomer& customer)
{
    QStringList found;
    if (customer.numberOfOrders > 0)
        return found;
    const QString email = customer.email.value_or(QString()).toLower();
    const QString name = customer.displayName.toLower().trimmed();

    const qsizetype at = email.lastIndexOf(u'@');
    if (at >= 0) {
        const QString domain = email.mid(at + 1);
        if (disposableDomains().contains(domain))
            found.append(QStringLiteral("Disposable email domain (") + domain + u')');
    }

    const qsizetype firstAt = email.indexOf(u'@');
    // Without an "@" the whole text is searched for keywords; a missing e-mail is an empty text,
    // which matches none of them.
    const QString local = firstAt >= 0 ? email.left(firstAt) : email;
    for (const Keyword& keyword : keywords()) {
        if (keyword.pattern.match(name).hasMatch() || keyword.pattern.match(local).hasMatch()) {
            found.append(QStringLiteral("Contains suspicious keyword \"") + keyword.word + u'"');
            // One keyword is enough, so further matches add no more reasons.
            break;
        }
    }

    // Takes the name as stored, since looksRandom trims and lowers it itself.
    if (looksRandom(customer.displayName))
        found.append(QStringLiteral("Name appears auto-generated"));
    return found;
}

} // namespace ravelin
