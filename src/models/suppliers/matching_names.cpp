/*
 * Supplies the two starting name lists for matching spirit names, one of independent bottlers and
 * one of distilleries and brands. Both functions build their list on the first call and then hand
 * out a const reference to that same list, so callers share it and cannot alter it through the
 * reference. The lists are plain data: nothing here compares, folds or sorts, so spelling variants
 * and the order of entries reach the caller as written. Six names stand in both lists, so the role
 * they take is settled by the order in which the caller searches the lists.
 */
#include "models/suppliers/matching_names.h"

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

const QStringList& builtInIndependentBottlers()
{
    // Spelling variants are separate entries with no link between them: "Cadenheads" and
    // "Cadenhead's" are two names, as are "Càrn Mòr" and "Carn Mor". A longer form stands ahead of
    // the shorter name it contains ("Signatory Vintage" before "Signatory"), so a scan that stops
    // at the first prefix found still takes the whole name.
    static const QStringList names{
        u"Gordon & MacPhail"_s, u"Signatory Vintage"_s, u"Signatory"_s, u"Berry Bros & Rudd"_s, u"Cadenheads"_s,
        u"Cadenhead's"_s, u"Duncan Taylor"_s, u"Douglas Laing"_s, u"Douglas of Drumlanrig"_s, u"Compass Box"_s,
        u"Hunter Laing"_s, u"Whiskies of Scotland"_s, u"Blind Summit"_s, u"Dun Bheagan"_s, u"Hepburn's Choice"_s,
        u"Old Particular"_s, u"Old Malt Cask"_s, u"Provenance"_s, u"The First Editions"_s, u"First Editions"_s,
        u"Chieftain's"_s, u"Chieftains"_s, u"Adelphi"_s, u"Kintra"_s, u"Spirits of Scotland"_s,
        u"The Whisky Agency"_s, u"Murray McDavid"_s, u"Kingsbury"_s, u"Liquid Library"_s,
        u"That Boutique-y Whisky Company"_s, u"Wemyss Malts"_s, u"Elements of Islay"_s, u"Port Askaig"_s,
        u"Càrn Mòr"_s, u"Carn Mor"_s, u"Chapter 7"_s, u"Van Wees"_s, u"The Whisky Barrel"_s, u"Gleann Mòr"_s,
        u"Gleann Mor"_s, u"Secret Islay"_s, u"Secret Speyside"_s, u"Secret Highland"_s, u"Secret Lowland"_s,
        u"Secret Orkney"_s, u"Secret Campbeltown"_s,
    };
    // The reference stays valid after the return because the list is a function-local static,
    // which the language initialises once even when several threads make the first call together.
    return names;
}

// The six names beginning with "Secret" are bottlers too: bottlers are stripped first,
// so a name beginning with one takes it as its bottler.
const QStringList& builtInKnownDistilleries()
{
    // Variants here differ by letter case ("GlenDronach", "Glendronach"), by spacing ("Glen
    // Rothes", "Glenrothes") or by punctuation ("Caol Ila", "Caol-Ila"; "W.L. Weller", "WL
    // Weller"). "Isle of Arran" precedes "Arran", which it contains.
    static const QStringList names{
        u"Ardbeg"_s, u"Ardnahoe"_s, u"Bowmore"_s, u"Bruichladdich"_s, u"Bunnahabhain"_s, u"Caol Ila"_s,
        u"Caol-Ila"_s, u"Kilchoman"_s, u"Lagavulin"_s, u"Laphroaig"_s, u"Port Charlotte"_s, u"Port Ellen"_s,
        u"Glen Scotia"_s, u"Glengyle"_s, u"Hazelburn"_s, u"Kilkerran"_s, u"Longrow"_s, u"Springbank"_s,
        u"Ailsa Bay"_s, u"Annandale"_s, u"Auchentoshan"_s, u"Bladnoch"_s, u"Daftmill"_s, u"Glenkinchie"_s,
        u"Rosebank"_s, u"Aberfeldy"_s, u"Ardmore"_s, u"Balblair"_s, u"Ben Nevis"_s, u"Blair Athol"_s,
        u"Clynelish"_s, u"Dalmore"_s, u"Dalwhinnie"_s, u"Deanston"_s, u"Edradour"_s, u"Glen Garioch"_s,
        u"Glen Ord"_s, u"GlenDronach"_s, u"Glendronach"_s, u"Glengoyne"_s, u"Glenmorangie"_s, u"Knockdhu"_s,
        u"Old Pulteney"_s, u"Royal Brackla"_s, u"Royal Lochnagar"_s, u"Teaninich"_s, u"Tomatin"_s,
        u"Tullibardine"_s, u"Wolfburn"_s, u"Aberlour"_s, u"Auchroisk"_s, u"Aultmore"_s, u"Balmenach"_s,
        u"Balvenie"_s, u"BenRiach"_s, u"Benriach"_s, u"Benrinnes"_s, u"Benromach"_s, u"Braeval"_s, u"Cardhu"_s,
        u"Cragganmore"_s, u"Craigellachie"_s, u"Dailuaine"_s, u"Dallas Dhu"_s, u"Dufftown"_s, u"Glen Elgin"_s,
        u"Glen Grant"_s, u"Glen Keith"_s, u"Glen Moray"_s, u"Glen Rothes"_s, u"Glenallachie"_s, u"Glenburgie"_s,
        u"Glendullan"_s, u"Glenfarclas"_s, u"Glenfiddich"_s, u"Glengassaugh"_s, u"Glenlivet"_s, u"Glenlossie"_s,
        u"Glenrothes"_s, u"Glenspey"_s, u"Glenturret"_s, u"Imperial"_s, u"Inchgower"_s, u"Knockando"_s,
        u"Linkwood"_s, u"Longmorn"_s, u"Macallan"_s, u"Mannochmore"_s, u"Miltonduff"_s, u"Mortlach"_s,
        u"Roseisle"_s, u"Speyburn"_s, u"Speyside Distillery"_s, u"Strathisla"_s, u"Strathmill"_s, u"Tamdhu"_s,
        u"Tamnavulin"_s, u"Tomintoul"_s, u"Tormore"_s, u"Whitlaw"_s, u"Highland Park"_s, u"Isle of Arran"_s,
        u"Arran"_s, u"Jura"_s, u"Ledaig"_s, u"Scapa"_s, u"Talisker"_s, u"Tobermory"_s, u"Torabhaig"_s,
        u"Secret Islay"_s, u"Secret Speyside"_s, u"Secret Highland"_s, u"Secret Lowland"_s, u"Secret Orkney"_s,
        u"Secret Campbeltown"_s, u"Antiquary"_s, u"Bailie Nicol Jarvie"_s, u"Bell's"_s, u"Black Bottle"_s,
        u"Black Label"_s, u"Black & White"_s, u"Buchanan's"_s, u"Chivas Regal"_s, u"Cutty Sark"_s, u"Dewar's"_s,
        u"Dewars"_s, u"Dimple"_s, u"Famous Grouse"_s, u"Grant's"_s, u"Grants"_s, u"Hankey Bannister"_s,
        u"Highland Queen"_s, u"J&B"_s, u"Johnnie Walker"_s, u"Label 5"_s, u"Loch Lomond"_s, u"Monkey Shoulder"_s,
        u"Teacher's"_s, u"Teachers"_s, u"White Horse"_s, u"Whyte & Mackay"_s, u"Bushmills"_s, u"Connemara"_s,
        u"Cooley"_s, u"Green Spot"_s, u"Kilbeggan"_s, u"Midleton"_s, u"Redbreast"_s, u"Teeling"_s, u"Tullamore"_s,
        u"Yellow Spot"_s, u"Blantons"_s, u"Blanton's"_s, u"Buffalo Trace"_s, u"Eagle Rare"_s, u"Elijah Craig"_s,
        u"Four Roses"_s, u"Heaven Hill"_s, u"Jim Beam"_s, u"Knob Creek"_s, u"Maker's Mark"_s, u"Makers Mark"_s,
        u"Wild Turkey"_s, u"Woodford Reserve"_s, u"W.L. Weller"_s, u"WL Weller"_s, u"Chichibu"_s, u"Hakushu"_s,
        u"Hibiki"_s, u"Miyagikyo"_s, u"Nikka"_s, u"Yamazaki"_s, u"Yoichi"_s, u"Amrut"_s, u"Kavalan"_s,
        u"Paul John"_s, u"Penderyn"_s, u"Rampur"_s,
    };
    // QStringList is implicitly shared, so copying this list is cheap and adding names to the copy
    // leaves the built-in list as it was.
    return names;
}

} // namespace ravelin
