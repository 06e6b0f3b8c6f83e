/*
 * Feeds randomly damaged bytes to the readers behind invoice import and checks that damage ends in
 * a usable value or an expected refusal. Every test builds one good fixture and passes a lambda to
 * onEveryCore, which draws damaged copies from mutated with its slice's own generator, so a rerun
 * repeats the same inputs whichever thread takes a slice. The rounds run concurrently and share
 * the fixture, which mutated copies, and atomic counters. The counters are asserted once
 * onEveryCore has returned and no round is still running.
 */
#include "fuzz/mutations.h"
#include "models/purchasing/invoice_import_draft.h"
#include "platform/error.h"
#include "services/suppliers/invoice_reader.h"
#include "utils/purchasing/invoice_intake.h"

#include <QCborValue>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace ravelin;
using ravelin::test::mutated;
using ravelin::test::onEveryCore;

namespace {

// The prose and fence around the JSON, the escaped quotes and the braces inside a name make the
// salvage work for its result: a mutation may drop one brace of {6x70cl} and leave the braces
// within that string unbalanced.
const QByteArray kAnswer = R"(Here is the invoice: ```json
{"header":{"invoiceNumber":"INV-7","invoiceDate":"2026-03-04","totalGross":"120.50","supplierName":null},
 "lines":[{"code":"KG1","name":"Kestrel Gin {6x70cl} \"Reserve\"","qty":"2 cases","unitOfIssue":"Cases",
 "casePrice":90.5,"packSize":6,"unitSize":"70cl","abv":40},
 {"code":null,"name":"Rum","qty":1.5,"unitOfIssue":"Singles","casePrice":"12","packSize":null,"abv":"37.5"}]}
```)";

// Mutated answers of the AI service: the salvage never fails, and every line it lets
// through reads into a sound line or fails with the reader's error.
TEST(InvoiceImportReaders, MutatedAnswersAreSalvagedIntoSoundLines)
{
    std::atomic<int> unsound{0};
    std::atomic<int> other{0};
    std::atomic<int> built{0};
    onEveryCore(400'000, 20261219u, [&](std::mt19937& random) {
        const QString text = QString::fromUtf8(mutated(kAnswer, random));
        try {
            const RecoveredInvoiceJson recovered = recoverInvoiceJson(text);
            for (const QJsonValue& element : recovered.lines) {
                if (!element.isObject())
                    continue;
                // A try for each line, so that one refused line does not stop the check of the
                // next. Anything other than Error passes on to the outer handler and ends the
                // round.
                try {
                    if (const std::optional<InvoiceExtractLine> line = buildExtractLine(element.toObject())) {
                        ++built;
                        if (line->name.isEmpty() || !std::isfinite(line->casePrice))
                            ++unsound;
                    }
                } catch (const Error&) {
                }
            }
        } catch (...) {
            // An Error from recoverInvoiceJson is counted here too, because the salvage itself may
            // not fail.
            ++other;
        }
    });
    EXPECT_EQ(unsound.load(), 0);
    EXPECT_EQ(other.load(), 0) << "failures of another kind than the reader's";
    // Without this the test would also pass if no line ever got through.
    EXPECT_GT(built.load(), 0);
}

// Mutated stored drafts (as the box keeps them, in CBOR): each reads or fails with the
// draft's error.
TEST(InvoiceImportReaders, MutatedDraftsReadOrFailWithTheirError)
{
    InvoiceImportDraft draft;
    draft.supplierId = QStringLiteral("s1");
    draft.savedAt = QStringLiteral("2026-03-04T10:15:00.000");
    draft.fileName = QStringLiteral("invoice.pdf");
    draft.currentStep = 3;
    draft.extraction.invoiceDate = QDate(2026, 3, 4);
    draft.extraction.lines = {{QStringLiteral("Gin"), QStringLiteral("KG1"), 60, 2, 2.0, QStringLiteral("Cases"), 6, QStringLiteral("70cl"), 40.0}};
    draft.addToCatalogue = {{QStringLiteral("Gin"), true}};
    draft.packOverrides = {{0, 12}};
    draft.lineReviews = {{QStringLiteral("0|KG1|gin"), {true, true, true, 9.5, 30.0, 3}}};
    draft.savedBy = QStringLiteral("Ada");
    const QByteArray stored = QCborValue::fromVariant(draft.toMap()).toCbor();
    std::atomic<int> read{0};
    std::atomic<int> other{0};
    onEveryCore(400'000, 20261220u, [&](std::mt19937& random) {
        // The box refuses what does not parse before it makes a value of it.
        QCborParserError parsing;
        const QCborValue cbor = QCborValue::fromCbor(mutated(stored, random), &parsing);
        if (parsing.error != QCborError::NoError)
            return;
        const QVariant value = cbor.toVariant();
        try {
            // A changed first byte can turn the map into another kind of value; such a round
            // counts neither as read nor as a failure.
            if (value.typeId() == QMetaType::QVariantMap) {
                InvoiceImportDraft::fromMap(value.toMap());
                ++read;
            }
        } catch (const Error&) {
        } catch (...) {
            ++other;
        }
    });
    EXPECT_EQ(other.load(), 0);
    EXPECT_GT(read.load(), 0);
}

// Mutated files and pasted text: previews never fail and hold at most 20 rows.
TEST(InvoiceImportReaders, MutatedIntakeGivesPreviewsOfAtMostTwentyRows)
{
    QByteArray file;
    // Thirty rows exceed the preview's limit of twenty. The byte \xa3, a pound sign in Latin-1, is
    // not valid UTF-8 here, and its literal stops before the 2 because the hex escape would
    // otherwise take in that digit.
    for (int i = 0; i < 30; ++i)
        file += "\"Gin, " + QByteArray::number(i) + "\"\t9.50\t\xa3" "2\r\n";
    std::atomic<int> unsound{0};
    std::atomic<int> failed{0};
    onEveryCore(200'000, 20261221u, [&](std::mt19937& random) {
        const QByteArray bytes = mutated(file, random);
        try {
            if (parseCsvPreview(bytes).size() > kInvoicePreviewRows)
                ++unsound;
            // Pasted text has been through fromUtf8, so invalid bytes arrive as replacement
            // characters, unlike the raw bytes given to the preview above.
            if (const std::optional<QByteArray> csv = pastedRowsAsCsv(QString::fromUtf8(bytes)))
                parseCsvPreview(*csv);
            invoiceFileKind(QString::fromUtf8(bytes.left(40)));
        } catch (...) {
            ++failed;
        }
    });
    EXPECT_EQ(unsound.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

} // namespace
