/*
 * Checks how half-done invoice imports are kept in a local box: under which key a draft lies,
 * which stored contents are turned down, and how its PDF is kept beside it. Tests either go
 * through the draft store or put raw values into the box to imitate older or damaged data, and
 * then load. Saving and clearing only start the writing, so a test that looks into the box itself
 * awaits written() first. load() can be called straight after a save.
 */
#include "providers/purchasing/invoice_import_draft_store.h"

#include "platform/box_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

// The drafts are alike except for supplier and line count. With 0 lines the result is a draft that
// load() turns down.
InvoiceImportDraft draftFor(const QString& supplierId, int lines = 1)
{
    InvoiceImportDraft draft;
    draft.supplierId = supplierId;
    draft.savedAt = QStringLiteral("2026-03-04T10:15:00.000");
    draft.currentStep = 1;
    for (int i = 0; i < lines; ++i)
        draft.extraction.lines.append({QStringLiteral("Gin %1").arg(i), std::nullopt, 60, 1, {}, {}, {}, {}, {}});
    return draft;
}

struct InvoiceImportDraftStoreTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        boxes.init(dir.path());
        // The box has to be open before the draft store is used; with a closed one, saves are
        // dropped and loads find nothing.
        await(boxes.open(InvoiceImportDraft::kBox));
    }
    platform::Box box() { return boxes.box(InvoiceImportDraft::kBox); }
    std::optional<StoredInvoiceDraft> load(const QString& supplierId, const QString& storeId)
    {
        return await(store.load(supplierId, storeId));
    }

    QTemporaryDir dir;
    platform::BoxStore boxes;
    // Declared after boxes because it is given their address: members are destroyed in reverse
    // order, so the boxes outlive it.
    InvoiceImportDraftStore store{&boxes};
};

TEST_F(InvoiceImportDraftStoreTest, DraftsAreKeptPerStoreAndSupplierAndTheBareKeyIsStillRead)
{
    store.save(draftFor("s1"), "abc", std::nullopt);
    await(store.written());
    EXPECT_TRUE(box().contains("abc::s1"));
    EXPECT_EQ(load("s1", "abc")->draft.currentStep, 1);
    EXPECT_EQ(load("s1", "other"), std::nullopt);

    // A draft stored under the supplier id alone, as older drafts were.
    InvoiceImportDraft older = draftFor("s2");
    // Step 3 marks the older draft and step 1 the newer one, so the step tells which of the two a
    // load has found.
    older.currentStep = 3;
    box().put("s2", older.toMap());
    EXPECT_EQ(load("s2", "abc")->draft.currentStep, 3);
    EXPECT_EQ(load("s2", "")->draft.currentStep, 3);
    store.save(draftFor("s2"), "abc", std::nullopt);
    EXPECT_EQ(load("s2", "abc")->draft.currentStep, 1) << "the store-id key comes first";

    // Clearing has to remove both keys. If the bare one stayed, the next load would fall back to
    // it and bring the old draft back.
    store.clear("s2", "abc");
    await(store.written());
    EXPECT_FALSE(box().contains("abc::s2"));
    EXPECT_FALSE(box().contains("s2"));
    EXPECT_EQ(load("s2", "abc"), std::nullopt);
}

TEST_F(InvoiceImportDraftStoreTest, OnlyReadableDraftsWithLinesAreAccepted)
{
    box().put("a::s1", draftFor("s1", 0).toMap());
    EXPECT_EQ(load("s1", "a"), std::nullopt) << "an extraction without lines";
    QVariantMap wrong = draftFor("s1").toMap();
    // A number where text belongs. The whole draft is turned down, not just this value.
    wrong.insert("savedAt", 20260304);
    box().put("a::s1", wrong);
    EXPECT_EQ(load("s1", "a"), std::nullopt) << "a savedAt that is no text";
    QVariantMap noExtraction = draftFor("s1").toMap();
    noExtraction.insert("extraction", "lines");
    box().put("a::s1", noExtraction);
    EXPECT_EQ(load("s1", "a"), std::nullopt);
    box().put("a::s1", QStringLiteral("not a map"));
    EXPECT_EQ(load("s1", "a"), std::nullopt);
}

TEST_F(InvoiceImportDraftStoreTest, ThePdfIsKeptBesideTheDraftWrittenOncePerFile)
{
    const QByteArray pdf = QByteArray(3 * 1024 * 1024, 'p');
    store.save(draftFor("s1"), "abc", pdf);
    await(store.written());
    const QString pdfKey = InvoiceImportDraft::pdfKeyFor("abc::s1");
    EXPECT_EQ(box().get(pdfKey).toByteArray(), pdf);
    EXPECT_FALSE(box().get("abc::s1").toMap().contains("pdfBase64"));
    EXPECT_EQ(load("s1", "abc")->pdf, pdf) << "a PDF over 2 MiB survives";

    // Marked on disk: nine more saves of the same bytes leave the mark alone.
    const QByteArray mark(pdf.size(), 'm');
    // The mark has the PDF's length but other bytes. It survives only if the saves that follow
    // leave the file alone, because any write would put the PDF's bytes back.
    box().put(pdfKey, mark);
    for (int i = 0; i < 9; ++i)
        store.save(draftFor("s1"), "abc", pdf);
    await(store.written());
    EXPECT_EQ(box().get(pdfKey).toByteArray(), mark);

    const QByteArray other("%PDF-other");
    store.save(draftFor("s1"), "abc", other);
    EXPECT_EQ(load("s1", "abc")->pdf, other);
    store.save(draftFor("s1"), "abc", std::nullopt);
    await(store.written());
    EXPECT_FALSE(box().contains(pdfKey));
    EXPECT_EQ(load("s1", "abc")->pdf, std::nullopt);

    // A PDF the draft does not name (a size of another) is not its PDF.
    store.save(draftFor("s1"), "abc", other);
    await(store.written());
    // The draft was saved with a PDF of 10 bytes and the box now holds 21, so the sizes disagree
    // and the draft loads without a PDF.
    box().put(pdfKey, QByteArray("%PDF-stale-and-longer"));
    EXPECT_EQ(load("s1", "abc")->pdf, std::nullopt);

    store.clear("s1", "abc");
    await(store.written());
    EXPECT_FALSE(box().contains(pdfKey));
}

TEST_F(InvoiceImportDraftStoreTest, AnOlderDraftsPdfIsReadFromItsBase64)
{
    InvoiceImportDraft older = draftFor("s1");
    // Older drafts carried the PDF as Base64 text inside the draft itself, with no entry beside
    // it.
    older.pdfBase64 = QString::fromLatin1(QByteArray("%PDF-1.4 old").toBase64());
    box().put("s1", older.toMap());
    EXPECT_EQ(load("s1", "abc")->pdf, QByteArray("%PDF-1.4 old"));
}

TEST(InvoiceImportDraftStoreClosed, ABoxNotOpenHoldsNoneAndTakesNothing)
{
    QTemporaryDir dir;
    platform::BoxStore boxes;
    // The boxes are initialised but this one is never opened, and further down there are no boxes
    // at all. Both cases must pass quietly, as drafts are only a convenience for the import.
    boxes.init(dir.path());
    InvoiceImportDraftStore store(&boxes);
    store.save(draftFor("s1"), "abc", QByteArray("pdf"));
    store.clear("s1", "abc");
    EXPECT_EQ(await(store.load("s1", "abc")), std::nullopt);
    InvoiceImportDraftStore none(nullptr);
    EXPECT_EQ(await(none.load("s1", "abc")), std::nullopt);
}

} // namespace
