/*
 * Checks how store products, locations and the bar's own identity are read from JSON, written back
 * and matched. A product node can take two ways in: ShopifyProduct::fromJson works on a parsed
 * object, while ProductDecoder and decodeCatalogue work on raw bytes for the cache, and the tests
 * hold both to the same result. They part on failure: reading one product throws Error, whereas
 * reading a catalogue drops the bad product and carries on. The bar tests run one table of titles
 * and tags through two spellings of the same identity.
 */
#include "models/bar_identity.h"
#include "models/online_store/shopify_location.h"
#include "models/online_store/shopify_product.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "services/online_store/catalogue_cache.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Text that does not parse gives a null document and so an empty object. A slip in a test's
// literal therefore shows up as a missing id, not as a parse error.
QJsonObject productJson(const char* text) { return QJsonDocument::fromJson(text).object(); }

// The alias becomes the key and the value sits one level down, as {"maxStockShop": {"value":
// "12"}}. The id and title are there because a node without them cannot be read at all.
QJsonObject metafieldNode(const char* alias, const QString& value)
{
    return QJsonObject{{"id", "gid://shopify/Product/1"}, {"title", "Kestrel Gin"},
        {QLatin1String(alias), QJsonObject{{"value", value}}}};
}

// Reads a node through both readers (the store's pages and the cache) and checks they agree.
ShopifyProduct readBoth(const QJsonObject& node)
{
    const ShopifyProduct fromStore = ShopifyProduct::fromJson(node);
    // decodeCatalogue takes a list, so the node is wrapped in an array of one. A product the cache
    // cannot read is dropped without a throw, which is why the size is checked first.
    const Catalogue fromCache = decodeCatalogue(QJsonDocument(QJsonArray{node}).toJson());
    EXPECT_EQ(fromCache.size(), 1);
    // EXPECT_EQ does not stop the test, so without this guard first() would be called on an empty
    // catalogue.
    if (!fromCache.isEmpty()) {
        EXPECT_EQ(*fromCache.first(), fromStore);
    }
    return fromStore;
}

TEST(ShopifyProduct, NodeReadsWithItsDefaultsAndWritesBackTheSameValues)
{
    // The node leaves out "status" and "maxStockShopDecember", gives null for "productType" and
    // has a second variant with nothing but its id, so one read covers absent, null and filled
    // fields together.
    const QJsonObject node = productJson(R"({
        "id": "gid://shopify/Product/1", "title": "Kestrel Gin", "vendor": "Kestrel", "productType": null,
        "tags": ["Gin", "Local"], "descriptionHtml": "<p>Juniper</p>", "featuredImage": {"url": "https://cdn/x.png"},
        "suppliers": {"value": "[\"A\",\"B\"]"}, "maxStockShop": {"value": "12"}, "minStock": {"value": "2"},
        "stockValidated": {"value": "TRUE"}, "supplierMappings": {"value": "[{\"s\":\"sup\",\"v\":\"var\"}]"},
        "variants": {"nodes": [
            {"id": "gid://shopify/ProductVariant/2", "price": "29.50", "sku": "KG70",
             "inventoryItem": {"id": "gid://shopify/InventoryItem/3", "tracked": false,
                "unitCost": {"amount": "12.0", "currencyCode": "GBP"},
                "inventoryLevels": {"nodes": [
                    {"location": {"id": "L1", "name": "Shop"}, "quantities": [{"name": "available", "quantity": 4},
                        {"name": "on_hand", "quantity": 6}]},
                    {"location": {"id": "L2", "name": "Bar"}, "quantities": [{"name": "available", "quantity": null}]}]}}},
            {"id": "gid://shopify/ProductVariant/4"}]}})");
    const ShopifyProduct p = readBoth(node);
    EXPECT_EQ(p.status, "ACTIVE");
    EXPECT_EQ(p.vendor, "Kestrel");
    EXPECT_FALSE(p.productType.has_value());
    EXPECT_EQ(p.imageUrl, "https://cdn/x.png");
    // The metafield's value is itself JSON text, ["A","B"] inside a string. It is parsed a second
    // time and its items are joined with a comma and a space.
    EXPECT_EQ(p.suppliers, "A, B");
    EXPECT_EQ(p.maxStockShop, 12);
    EXPECT_FALSE(p.maxStockShopDecember.has_value());
    EXPECT_EQ(p.minStock, 2);
    EXPECT_EQ(p.stockValidated, true);
    // This is an assertion because the lines below index both variants.
    ASSERT_EQ(p.variants.size(), 2);
    const ProductVariant& v = p.variants[0];
    EXPECT_EQ(v.title, "Default Title");
    EXPECT_EQ(v.unitCost, 12.0);
    EXPECT_FALSE(v.tracked);
    EXPECT_EQ(v.availableAt("L1"), 4);
    EXPECT_EQ(v.inventoryLevels[0].onHand, 6);
    // The Bar level has a null "available" and no "on_hand" entry at all; both read as 0 and
    // neither makes the level fail.
    EXPECT_EQ(v.inventoryLevels[1].available, 0);
    EXPECT_EQ(v.inventoryLevels[1].onHand, 0);
    // A location the variant has no level for counts as 0, so callers need not check that the
    // location exists.
    EXPECT_EQ(v.availableAt("elsewhere"), 0);
    const ProductVariant& bare = p.variants[1];
    EXPECT_EQ(bare.inventoryItemId, "");
    EXPECT_TRUE(bare.tracked);
    EXPECT_FALSE(bare.unitCost.has_value());
    EXPECT_TRUE(bare.inventoryLevels.isEmpty());
    EXPECT_EQ(bare.price, "0.00");
    // The total runs over the variants: 4 from the first and 0 from the bare one, which has no
    // levels.
    EXPECT_EQ(p.totalAvailableAt("L1"), 4);

    // Written and read again, every value stays (the joined suppliers are kept as text).
    const ShopifyProduct again = ShopifyProduct::fromJson(QJsonDocument::fromJson(p.toJson()).object());
    // The suppliers go out as the plain text "A, B", which is not a JSON list, so the second read
    // takes it unchanged. Writing a list there instead would need the reader to join it again.
    EXPECT_EQ(again, p);
    const QJsonObject written = QJsonDocument::fromJson(p.toJson()).object();
    EXPECT_EQ(written.value("status").toString(), "ACTIVE");
    // A product type with no value is written as an explicit null, while a metafield with no value
    // has its key left out altogether.
    EXPECT_TRUE(written.value("productType").isNull());
    EXPECT_FALSE(written.contains("maxStockShopDecember"));
    // The cost is a number in memory but text in the node, and 12 is written as "12.0" with its
    // decimal.
    EXPECT_EQ(written.value("variants").toObject().value("nodes").toArray()[0].toObject().value("inventoryItem")
                  .toObject().value("unitCost").toObject().value("amount").toString(),
        "12.0");
}

TEST(ShopifyProduct, MetafieldValuesFollowTheirRules)
{
    struct Row {
        const char* alias;
        const char* value;
        // An empty optional in this column and the two below means that the field must hold no
        // value, not that it goes unchecked.
        std::optional<qint64> number;
        std::optional<bool> flag;
        std::optional<QString> suppliers;
    };
    // Whole numbers may carry a sign and outer spaces, so " +12 " gives 12. Text with a decimal
    // point, letters, or twenty digits, which is more than a qint64 can hold, gives no value
    // instead of an error. A flag differs: "yes" gives false, not an empty value. Suppliers that
    // are not a JSON list are kept as they stand, and the alias "metafield" fills the same field
    // as "suppliers".
    const Row rows[] = {
        {"maxStockShop", "12", 12, {}, {}},
        {"maxStockShop", "-3", -3, {}, {}},
        {"maxStockShop", " +12 ", 12, {}, {}},
        {"maxStockShop", "99999999999999999999", {}, {}, {}},
        {"maxStockShop", "12.0", {}, {}, {}},
        {"maxStockShop", "abc", {}, {}, {}},
        {"maxStockShop", "", {}, {}, {}},
        {"stockValidated", "TRUE", {}, true, {}},
        {"stockValidated", "yes", {}, false, {}},
        {"suppliers", "A; B", {}, {}, QString("A; B")},
        {"suppliers", "", {}, {}, {}},
        {"metafield", "[\"Only\"]", {}, {}, QString("Only")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.alias) + " " + row.value);
        const ShopifyProduct p = readBoth(metafieldNode(row.alias, row.value));
        // Both sides are wrapped because comparing two const char pointers would compare
        // addresses, not text.
        if (QLatin1String(row.alias) == QLatin1String("maxStockShop")) {
            EXPECT_EQ(p.maxStockShop, row.number);
        }
        if (QLatin1String(row.alias) == QLatin1String("stockValidated")) {
            EXPECT_EQ(p.stockValidated, row.flag);
        }
        // The number rows that fail to parse come here too, and they must leave the suppliers
        // empty.
        if (!row.number && !row.flag) {
            EXPECT_EQ(p.suppliers, row.suppliers);
        }
    }
    // An absent flag stays empty, so it can be told apart from the false that "yes" gives.
    EXPECT_FALSE(ShopifyProduct::fromJson(productJson(R"({"id":"p","title":"t"})")).stockValidated.has_value());
}

TEST(ShopifyProduct, SupplierMappingsKeepOnlyValidObjects)
{
    ShopifyProduct p;
    // Two of the four elements survive: the first, and the last with its number 7 turned into the
    // text "7". The one with an empty "s" and the bare 5 are skipped without harming their
    // neighbours.
    p.supplierMappingsJson = R"([{"s":"sup","code":"C1","v":"var","n":"Gin"},{"s":"","v":"var"},5,{"s":7,"v":"v2"}])";
    const QList<SupplierMappingEntry> entries = p.supplierMappings();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (SupplierMappingEntry{"sup", "C1", "var", "Gin"}));
    EXPECT_EQ(entries[1].s, "7");
    // A wrong kind in "code" or "n" is treated more strictly than one in "s": it empties the whole
    // list, so the good entry standing before it is lost as well. A single object in place of a
    // list also gives nothing.
    for (const char* none : {"not json", R"({"s":"sup","v":"var"})", "",
             R"([{"s":"sup","v":"var"},{"s":"sup","code":12,"v":"v2"}])", R"([{"s":"sup","v":"var","n":["Gin"]}])"}) {
        p.supplierMappingsJson = QString::fromUtf8(none);
        EXPECT_TRUE(p.supplierMappings().isEmpty()) << none;
    }
    // An empty code or name is left out of the map, so a reader sees a missing key and not an
    // empty text.
    EXPECT_EQ((SupplierMappingEntry{"s", "", "v", ""}).toMap(), (QVariantMap{{"s", "s"}, {"v", "v"}}));
    // The comparison is of exact text, so the key order s, code, v, n matters. A QJsonObject would
    // sort its keys and put "code" first.
    EXPECT_EQ(SupplierMappingEntry::listJson({{"S1", "C1", "V1", "Gin"}, {"S2", "", "V2", ""}}),
        R"([{"s":"S1","code":"C1","v":"V1","n":"Gin"},{"s":"S2","v":"V2"}])");
    p.supplierMappingsJson = QString::fromUtf8(SupplierMappingEntry::listJson({{"S1", "C1", "V1", "Gin"}}));
    EXPECT_EQ(p.supplierMappings(), (QList<SupplierMappingEntry>{{"S1", "C1", "V1", "Gin"}}));
}

TEST(ShopifyProduct, MissingRequiredFieldsAndWrongKindsFailTheRead)
{
    // Each text has one fault, so the throw can be traced to it. The price must be text, a single
    // wrong tag spoils the list, and a location needs its name as well as its id.
    const char* bad[] = {
        R"({"title": "No id"})",
        R"({"id": "p"})",
        R"({"id": "p", "title": 5})",
        R"({"id": "p", "title": "t", "tags": "Gin"})",
        R"({"id": "p", "title": "t", "tags": ["Gin", 5]})",
        R"({"id": "p", "title": "t", "variants": {"nodes": [{"title": "no id"}]}})",
        R"({"id": "p", "title": "t", "variants": {"nodes": [{"id": "v", "price": 12}]}})",
        R"({"id": "p", "title": "t", "variants": {"nodes": [{"id": "v", "inventoryItem": {"inventoryLevels":
            {"nodes": [{"location": {"id": "L1"}}]}}}]}})",
    };
    // One decoder serves all the texts, so it is also used again straight after a throw.
    ProductDecoder decoder;
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ShopifyProduct::fromJson(productJson(text)), Error);
        EXPECT_THROW(decoder.decode(QByteArray(text)), Error);
    }
    // The cache reader leaves such products out, keeps the others and logs how many went.
    platform::CrashLog::init();
    // The element without an id and the bare 7 go, which makes 2 of 4. The kept products close up,
    // so "p2" is found at index 1.
    const Catalogue read = decodeCatalogue(R"([{"id":"p1","title":"Good"},{"title":"bad"},7,{"id":"p2","title":"Also"}])");
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1]->id, "p2");
    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_TRUE(log.contains("The catalogue cache left out 2 of 4 products it could not read; the first: ")) << log.toStdString();
    // Valid JSON that is not a list gives an empty catalogue, while JSON that is cut short throws.
    EXPECT_TRUE(decodeCatalogue(R"({"not":"a list"})").isEmpty());
    EXPECT_THROW(decodeCatalogue("[{\"id\":"), Error);
}

// The cache's decoder reads every text as the store's reader does, whatever its bytes,
// and keeps apart the repeated texts and lists of tags it shares across nodes even when
// they differ in a single byte or only in where one tag ends; a key that differs from a
// known one in a single byte is not taken for it.
TEST(ShopifyProduct, DecoderReadsEveryTextAsTheStoreReaderDoes)
{
    // Each text as a JSON string, written out as it stands in the node.
    QList<QByteArray> texts{R"("")", R"("\"quoted\" \\ back\nline\ttab")", R"("caf\u00e9")", R"("\ud83c\udf78 Gin")",
        R"("nul\u0000byte")", "\"Ch\xc3\xa2teau\"", "\"\xc3\xa9\"", "\"Old Ben\xe2\x80\x99s\""};
    // Nothing is escaped here, so the raw bytes must hold no quote, backslash or control
    // character.
    const auto quoted = [](const QByteArray& raw) { return '"' + raw + '"'; };
    // ASCII of every length either side of the word sizes, with each byte in turn changed.
    for (int n = 1; n <= 20; ++n) {
        texts.append(quoted(QByteArray(n, 'a')));
        // For n = 3 this adds "baa", "aba" and "aab" beside "aaa", so a comparison that skips a
        // byte at some place would mix two of them up.
        for (int at = 0; at < n; ++at) {
            QByteArray changed(n, 'a');
            changed[at] = 'b';
            texts.append(quoted(changed));
        }
    }
    // A byte past ASCII at each place of a text longer than a word, and a long text.
    for (int at = 0; at < 17; ++at) {
        QByteArray raw(17, 'a');
        // 0xc3 0xa9 is the UTF-8 form of one letter. The first byte replaces an "a" and the second
        // is inserted after it, so the text grows to 18 bytes and stays valid UTF-8.
        raw[at] = char(0xc3);
        raw.insert(at + 1, char(0xa9));
        texts.append(quoted(raw));
    }
    texts.append(quoted(QByteArray(5000, 'x') + "\xc3\xa9"));
    texts.append(quoted(QByteArray(5000, 'x')));

    QList<QByteArray> nodes;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QByteArray& t = texts[i];
        // The same text goes into nine places of the node, from the title to the location's name,
        // so every one of those fields meets every text. The id carries the index to keep the
        // products distinct.
        nodes.append("{\"id\":\"p" + QByteArray::number(i) + "\",\"title\":" + t + ",\"vendor\":" + t + ",\"tags\":[" + t
            + "],\"descriptionHtml\":" + t + R"(,"variants":{"nodes":[{"id":"v","title":)" + t + ",\"sku\":" + t
            + ",\"price\":" + t + R"(,"inventoryItem":{"id":"i","inventoryLevels":{"nodes":[{"location":{"id":)" + t
            + ",\"name\":" + t + "}}]}}}]}}");
    }
    // Lists of tags whose texts run together the same way.
    for (const char* tags : {R"([])", R"([""])", R"(["",""])", R"(["abc"])", R"(["ab","c"])", R"(["a","bc"])",
             R"(["a","b","c"])", R"(["abc",""])", R"(["","abc"])"}) {
        nodes.append(R"({"id":"p","title":"t","tags":)" + QByteArray(tags) + "}");
    }
    // These keys have the length of the real ones, such as "sKu" for "sku", so a check by length
    // or first letter alone would accept them.
    nodes.append(R"({"iD":"x","id":"p","title":"t","vendoR":"x","productTypf":"x","descriptionHtmL":"x",
        "maxStockShopDecembeR":{"value":"3"},"supplierMappingz":{"value":"[]"},"variants":{"nodes":[
        {"id":"v","sKu":"x","pricE":"1.00","inventoryItem":{"id":"i","trackeD":false}}]}})");

    // The decoder is kept for the whole run, because what it shares from earlier nodes is what a
    // later, nearly equal text could be confused with.
    ProductDecoder decoder;
    for (const QByteArray& node : nodes) {
        SCOPED_TRACE(node.left(200).toStdString());
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(node, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        const ShopifyProduct fromStore = ShopifyProduct::fromJson(doc.object());
        const ShopifyProduct decoded = *decoder.decode(node);
        EXPECT_EQ(decoded, fromStore);
    }
}

TEST(ShopifyProduct, AQuantityNoStoreHoldsFailsTheRead)
{
    const auto withQuantity = [](const QJsonValue& quantity) {
        const QJsonObject level{{"location", QJsonObject{{"id", "L1"}, {"name", "Shop"}}},
            {"quantities", QJsonArray{QJsonObject{{"name", "available"}, {"quantity", quantity}}}}};
        const QJsonObject item{{"id", "i"}, {"inventoryLevels", QJsonObject{{"nodes", QJsonArray{level}}}}};
        const QJsonObject variant{{"id", "v"}, {"inventoryItem", item}};
        return QJsonObject{{"id", "p"}, {"title", "Kestrel Gin"}, {"variants", QJsonObject{{"nodes", QJsonArray{variant}}}}};
    };
    // A fraction is cut towards zero, so 4.9 gives 4.
    EXPECT_EQ(readBoth(withQuantity(4.9)).variants[0].availableAt("L1"), 4);
    EXPECT_EQ(readBoth(withQuantity(-9007199254740992.0)).variants[0].availableAt("L1"), -9007199254740992);
    // Beyond 2^53 doubles no longer hold every whole number: the limit itself is accepted above
    // with a minus sign, and 9007199254740994 is the next double past it. These go straight to the
    // store's reader because JSON text has no NaN; Qt writes it as null, which would read as 0.
    for (double quantity : {1e300, -1e300, qQNaN(), 9007199254740994.0}) {
        SCOPED_TRACE(quantity);
        try {
            ShopifyProduct::fromJson(withQuantity(quantity));
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), R"(Cannot read an inventory level: "quantity" is out of range)");
        }
    }
    // The cache leaves such a product out.
    EXPECT_TRUE(decodeCatalogue(QJsonDocument(QJsonArray{withQuantity(1e300)}).toJson()).isEmpty());
}

TEST(ShopifyLocation, ReadsWithActiveByDefault)
{
    // The address is ignored, and an absent "isActive" means true.
    EXPECT_EQ(ShopifyLocation::fromJson(productJson(R"({"id":"L","name":"Shop","address":{"city":"Whitby"}})")),
        (ShopifyLocation{"L", "Shop", true}));
    EXPECT_FALSE(ShopifyLocation::fromJson(productJson(R"({"id":"L","name":"Old","isActive":false})")).isActive);
    EXPECT_THROW(ShopifyLocation::fromJson(productJson(R"({"id":"L"})")), Error);
}

TEST(BarIdentity, BuiltInIdentityRecognisesTitlesAndTags)
{
    // The same bar written with other case, spacing and quotes tells products alike.
    const BarIdentity& bar = BarIdentity::builtIn();
    const BarIdentity sameBar{"  brindle\u2019S   BAR! ", " bar "};
    struct Row {
        const char* title;
        QStringList tags;
        bool isBar;
    };
    // A title counts when the normalised name is found in it, so "Brindle Bar" fails for want of
    // its "s". A tag must equal the bar's tag as a whole once normalised: "B'A'R" passes because
    // quotes vanish, while "B ar" fails because an inner space stays.
    const Row rows[] = {
        {"Brindle's Bar Negroni", {}, true},
        {"BRINDLE\u2019S BAR — house gin", {}, true},
        {"Brindles   bar shot", {}, true},
        {"Brindle Bar", {}, false},
        {"Kestrel Gin", {"bar"}, true},
        {"Kestrel Gin", {" Bar! "}, true},
        {"Kestrel Gin", {"Gin", "B'A'R"}, true},
        {"Kestrel Gin", {"Bar\u00A0"}, true},
        {"Kestrel Gin", {"Barrel aged"}, false},
        {"Kestrel Gin", {"Ba"}, false},
        {"Kestrel Gin", {"B ar"}, false},
        {"Kestrel Gin", {"Bar stool"}, false},
        {"", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title + (QStringLiteral(" / ") + row.tags.join(u'|')).toStdString());
        EXPECT_EQ(bar.isBarProduct(row.tags, row.title), row.isBar);
        EXPECT_EQ(sameBar.isBarProduct(row.tags, row.title), row.isBar);
        EXPECT_EQ(BarMatcher(sameBar).isBarProduct(row.tags, row.title), row.isBar);
    }
    // Quote marks vanish without leaving a gap, so the first word becomes "odaras", while the run
    // of spaces and dashes turns into one space and the closing "!" is trimmed.
    EXPECT_EQ(normaliseBarText(" O`Dara\u00B4s  -- Rum! "), "odaras rum");
    // Every text contains the empty text, so an empty name has to be refused outright or it would
    // claim all products.
    EXPECT_FALSE((BarIdentity{"", ""}).isBarProduct({"x"}, "anything"));
}

} // namespace
