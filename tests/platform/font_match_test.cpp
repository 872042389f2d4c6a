// The program's shortcut through fontconfig's match where Qt names a font's
// file: the same font, with the same rendering settings, as fontconfig's
// own match gives, for every installed font and for patterns it leaves to
// fontconfig. And what is made ahead while Qt starts: the list of every
// font, and the match of each font the form expects, the very answers
// fontconfig gives when Qt asks.
#include "platform/graphics.h"
#include "platform/testing.h"

#include <fontconfig/fontconfig.h>

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Match = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);

Match fontconfigsMatch() { return reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontMatch")); }

// A pattern as Qt makes one to load a font: its family, its file and
// index, a pixel size, then the configuration's substitutions.
FcPattern* asQtAsks(const FcChar8* family, const FcChar8* file, int index, double pixels) {
    FcPattern* p = FcPatternCreate();
    if (family) FcPatternAddString(p, FC_FAMILY, family);
    if (file) {
        FcPatternAddString(p, FC_FILE, file);
        FcPatternAddInteger(p, FC_INDEX, index);
    }
    FcPatternAddDouble(p, FC_PIXEL_SIZE, pixels);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

// Both matches of `p`, equal or not; consumes `p`.
void expectSameMatch(FcPattern* p, const std::string& what) {
    FcResult ours = FcResultNoMatch, theirs = FcResultNoMatch;
    FcPattern* a = FcFontMatch(nullptr, p, &ours);
    FcPattern* b = fontconfigsMatch()(nullptr, p, &theirs);
    EXPECT_EQ(ours, theirs) << what;
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    if (a) {
        EXPECT_TRUE(FcPatternEqual(a, b)) << what;
        FcPatternDestroy(a);
        FcPatternDestroy(b);
    }
    FcPatternDestroy(p);
}

} // namespace

TEST(FontMatch, EveryInstalledFontNamedByItsFileMatchesAsFontconfigMatchesIt) {
    ASSERT_NE(fontconfigsMatch(), nullptr);
    ASSERT_NE(reinterpret_cast<void*>(fontconfigsMatch()), reinterpret_cast<void*>(&FcFontMatch))
        << "the program's own match stands in for fontconfig's";
    const FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    ASSERT_TRUE(fonts && fonts->nfont > 0);
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8 *family = nullptr, *file = nullptr;
        int index = 0;
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family);
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        for (double pixels : {11.0, 13.0, 29.0})
            expectSameMatch(asQtAsks(family, file, index, pixels),
                            std::string(reinterpret_cast<const char*>(file)) + " at " + std::to_string(pixels));
    }
}

TEST(FontMatch, PatternsWithoutOneKnownFileAreFontconfigsToMatch) {
    const auto* family = reinterpret_cast<const FcChar8*>("Liberation Sans");
    struct Case {
        const char* file;
        int index;
    } cases[] = {
        {nullptr, 0},                       // by family alone
        {"/nonexistent/NoSuchFont.ttf", 0}, // a file no font has
        {"/usr/share/fonts/truetype", 0},   // a folder's name, not a font's
    };
    for (const Case& c : cases)
        expectSameMatch(asQtAsks(family, reinterpret_cast<const FcChar8*>(c.file), c.index, 13),
                        c.file ? c.file : "no file");
    // A font's file with an index it does not have.
    const FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    ASSERT_TRUE(fonts && fonts->nfont > 0);
    FcChar8* file = nullptr;
    ASSERT_EQ(FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &file), FcResultMatch);
    expectSameMatch(asQtAsks(family, file, 57, 13), "index 57");
}

namespace {

using List = FcFontSet* (*)(FcConfig*, FcPattern*, FcObjectSet*);

List fontconfigsList() { return reinterpret_cast<List>(dlsym(RTLD_NEXT, "FcFontList")); }

// Qt's question for its font database, its objects in an order of their own.
FcObjectSet* qtsObjects() {
    return FcObjectSetBuild(FC_CAPABILITY, FC_FAMILYLANG, FC_WIDTH, FC_PIXEL_SIZE, FC_SCALABLE, FC_FOUNDRY, FC_CHARSET,
                            FC_LANG, FC_INDEX, FC_FILE, FC_SPACING, FC_SLANT, FC_WEIGHT, FC_STYLE, FC_FAMILY,
                            static_cast<char*>(nullptr));
}

// What the program's list answers and what fontconfig's answers now, font
// for font.
void expectSameList(FcObjectSet* objects, const std::string& what) {
    FcPattern* none = FcPatternCreate();
    FcFontSet* ours = FcFontList(nullptr, none, objects);
    FcFontSet* theirs = fontconfigsList()(nullptr, none, objects);
    ASSERT_TRUE(ours && theirs) << what;
    ASSERT_EQ(ours->nfont, theirs->nfont) << what;
    for (int i = 0; i < ours->nfont; ++i)
        EXPECT_TRUE(FcPatternEqual(ours->fonts[i], theirs->fonts[i])) << what << " " << i;
    FcFontSetDestroy(ours);
    FcFontSetDestroy(theirs);
    FcPatternDestroy(none);
}

} // namespace

TEST(FontList, TheListMadeAheadIsFontconfigsListWhenQtAsks) {
    ASSERT_NE(reinterpret_cast<void*>(fontconfigsList()), reinterpret_cast<void*>(&FcFontList))
        << "the program's own list stands in for fontconfig's";
    const FcFontSet* installed = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    ASSERT_TRUE(installed && installed->nfont > 0);
    FcChar8* someFile = nullptr;
    ASSERT_EQ(FcPatternGetString(installed->fonts[0], FC_FILE, 0, &someFile), FcResultMatch);
    // A copy of an installed font, which no list made before holds.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("added.ttf"));
    ASSERT_TRUE(QFile::copy(QFile::decodeName(reinterpret_cast<const char*>(someFile)), copy));
    const QByteArray file = QFile::encodeName(copy);

    struct Case {
        const char* what;
        FcObjectSet* (*objects)();
        bool addFont; // an application font added after the list was made
    } cases[] = {
        {"as Qt asks", qtsObjects, false},
        {"a font added since", qtsObjects, true},
        {"other objects", [] { return FcObjectSetBuild(FC_FAMILY, FC_FILE, static_cast<char*>(nullptr)); }, false},
    };
    for (const Case& c : cases) {
        platform::testing::ListFontsAhead();
        if (c.addFont) {
            ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.constData())));
        }
        FcObjectSet* objects = c.objects();
        expectSameList(objects, c.what);
        FcObjectSetDestroy(objects);
        if (c.addFont) FcConfigAppFontClear(nullptr);
    }
}

namespace {

using Substitute = FcBool (*)(FcConfig*, FcPattern*, FcMatchKind);
using Defaults = void (*)(FcPattern*);

// The pattern Qt's font engine asks with, before the substitutions.
FcPattern* qtsPattern(const FcChar8* family, const FcChar8* file, int index, double pixels) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, family);
    FcPatternAddString(p, FC_FILE, file);
    FcPatternAddInteger(p, FC_INDEX, index);
    FcPatternAddDouble(p, FC_PIXEL_SIZE, pixels);
    return p;
}

// Qt's steps to load it through fontconfig's own functions.
FcPattern* fontconfigsLoad(FcPattern* asked) {
    FcPattern* p = FcPatternDuplicate(asked);
    reinterpret_cast<Substitute>(dlsym(RTLD_NEXT, "FcConfigSubstitute"))(nullptr, p, FcMatchPattern);
    reinterpret_cast<Defaults>(dlsym(RTLD_NEXT, "FcDefaultSubstitute"))(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fontconfigsMatch()(nullptr, p, &result);
    FcPatternDestroy(p);
    return match;
}

TFont formFont(const char* name, int height, bool bold) {
    TFont f;
    f.Name = name;
    f.Height = height;
    f.Bold = bold;
    return f;
}

} // namespace

TEST(PreparedFonts, EachExpectedFontIsPreparedAsFontconfigMatchesItAndQtTakesIt) {
    const struct {
        TFont font;
        int smaller;
        const char* family; // as Qt names it to fontconfig
        double pixels;
    } expected[] = {
        {formFont("Courier New CE", -12, true), 0, "liberation mono", 12},
        {formFont("Courier New CE", -12, true), 1, "liberation mono", 11}, // a row font a pixel smaller
        {formFont("MS Sans Serif", -13, false), 0, "liberation sans", 13},
        {formFont("Times New Roman CE", -13, true), 0, "liberation serif", 13},
    };
    for (const auto& e : expected) platform::ExpectFont(e.font, e.smaller);
    platform::testing::WaitForExpectedFonts();

    // Every installed font of those styles at those sizes (an older version
    // of a font may stand beside the newer), as Qt's engine would ask: the
    // one prepared has fontconfig's own match.
    int prepared = 0;
    const FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    ASSERT_TRUE(fonts && fonts->nfont > 0);
    for (const auto& e : expected) {
        int found = 0;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8 *family = nullptr, *file = nullptr;
            int index = 0, weight = 0, slant = 0;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
                FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight) != FcResultMatch ||
                FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant) != FcResultMatch ||
                QString::fromUtf8(reinterpret_cast<const char*>(family)).toLower() != QLatin1String(e.family) ||
                weight != (e.font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR) || slant != FC_SLANT_ROMAN)
                continue;
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
            FcPattern* asked = qtsPattern(reinterpret_cast<const FcChar8*>(e.family), file, index, e.pixels);
            if (FcPattern* ours = platform::testing::PreparedMatch(asked)) {
                ++found;
                FcPattern* theirs = fontconfigsLoad(asked);
                ASSERT_NE(theirs, nullptr) << file;
                EXPECT_TRUE(FcPatternEqual(ours, theirs)) << file << " at " << e.pixels;
                FcPatternDestroy(ours);
                FcPatternDestroy(theirs);
            }
            FcPatternDestroy(asked);
        }
        EXPECT_EQ(found, 1) << e.family << " at " << e.pixels << ": the one file Qt loads";
        prepared += found;
    }
    ASSERT_EQ(prepared, 4);

    // Qt's own engines for them take what was prepared.
    const int before = platform::testing::ExpectedFontsTaken();
    for (const auto& e : expected) {
        QFont f = platform::ToQFont(e.font);
        f.setPixelSize(f.pixelSize() - e.smaller);
        f.setStretch(QFont::Unstretched + 1); // an engine of its own, not one loaded before
        EXPECT_GT(QFontMetrics(f).height(), 0);
    }
    EXPECT_EQ(platform::testing::ExpectedFontsTaken() - before, 4);
}

TEST(PreparedFonts, TheApplicationFontsStandInsAreSortedAsFontconfigSortsThem) {
    platform::testing::WaitForExpectedFonts();
    // Qt's question for the stand-ins of the application's font (its family
    // is the desktop's generic name): the family, upright, the defaults'
    // language.
    const QByteArray family = QGuiApplication::font().family().toUtf8();
    FcPattern* asked = FcPatternCreate();
    FcPatternAddString(asked, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(asked, FC_SLANT, FC_SLANT_ROMAN);
    FcPattern* defaults = FcPatternCreate();
    reinterpret_cast<Defaults>(dlsym(RTLD_NEXT, "FcDefaultSubstitute"))(defaults);
    FcChar8* lang = nullptr;
    if (FcPatternGetString(defaults, FC_LANG, 0, &lang) == FcResultMatch) FcPatternAddString(asked, FC_LANG, lang);
    FcPatternDestroy(defaults);

    FcFontSet* ours = platform::testing::PreparedSort(asked);
    ASSERT_NE(ours, nullptr) << "the application's font was prepared: " << family.constData();
    FcPattern* p = FcPatternDuplicate(asked);
    reinterpret_cast<Substitute>(dlsym(RTLD_NEXT, "FcConfigSubstitute"))(nullptr, p, FcMatchPattern);
    reinterpret_cast<Defaults>(dlsym(RTLD_NEXT, "FcDefaultSubstitute"))(p);
    FcResult result = FcResultNoMatch;
    using Sort = FcFontSet* (*)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*);
    FcFontSet* theirs = reinterpret_cast<Sort>(dlsym(RTLD_NEXT, "FcFontSort"))(nullptr, p, FcFalse, nullptr, &result);
    ASSERT_NE(theirs, nullptr);
    ASSERT_EQ(ours->nfont, theirs->nfont);
    for (int i = 0; i < ours->nfont; ++i) EXPECT_TRUE(FcPatternEqual(ours->fonts[i], theirs->fonts[i])) << i;
    FcFontSetDestroy(ours);
    FcFontSetDestroy(theirs);
    FcPatternDestroy(p);
    FcPatternDestroy(asked);
}
