// The fonts the window shows first, worked out ahead: fontconfig set up,
// the list of every font made and the form's fonts matched on a thread of
// their own while Qt starts, and Qt's questions to fontconfig answered
// from that (the program stands in for fontconfig's list, substitutions,
// match and sort; anything not made ahead is fontconfig's own answer).
#include "platform/fonts_ahead.h"

#include "platform/application.h"
#include "platform/graphics.h"
#include "platform/testing.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#ifdef BREVALO_FONTCONFIG
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <link.h>
#endif

#ifdef BREVALO_FONTCONFIG
namespace {

// What Qt gets for one font it loads: the pattern it asks with, and the
// match of that pattern after the configuration's substitutions.
struct Prepared {
    FcPattern* asked = nullptr;
    FcConfig* config = nullptr;
    FcPattern* match = nullptr;
    FcFontSet* sorted = nullptr; // for a font's stand-ins: fontconfig's sort
    FcResult result = FcResultNoMatch;
};

// A pattern of Qt's found prepared, on its way through Qt's steps: the
// substitutions, the defaults, the match (Qt reads nothing of the pattern
// between them and only destroys it after).
struct Taking {
    FcPattern* pattern = nullptr;
    const Prepared* prepared = nullptr;
    bool defaulted = false;
};
thread_local Taking taking;
std::atomic<int> preparedTaken{0}; // for the tests

// Fontconfig's own functions, which the program's stand in for.
using Substitute = FcBool (*)(FcConfig*, FcPattern*, FcMatchKind);
using Defaults = void (*)(FcPattern*);

Substitute fontconfigsSubstitute() {
    static const auto f = reinterpret_cast<Substitute>(dlsym(RTLD_NEXT, "FcConfigSubstitute"));
    return f;
}
Defaults fontconfigsDefaults() {
    static const auto f = reinterpret_cast<Defaults>(dlsym(RTLD_NEXT, "FcDefaultSubstitute"));
    return f;
}

// The font of the configuration's sets that has `file`, or null where none
// or several have it (the faces of a collection share their file, and the
// match would choose among them by the other properties) or where its index
// is not `index`.
FcPattern* onlyFontOf(FcConfig* config, const FcChar8* file, const int* index) {
    FcPattern* found = nullptr;
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* fonts = FcConfigGetFonts(config, set);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* f = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &f) != FcResultMatch || FcStrCmp(f, file) != 0)
                continue;
            if (found) return nullptr;
            found = fonts->fonts[i];
        }
    }
    int at = 0;
    if (found && index && (FcPatternGetInteger(found, FC_INDEX, 0, &at) != FcResultMatch || at != *index))
        return nullptr;
    return found;
}

} // namespace

// Qt asks fontconfig to match every font it loads against all installed
// fonts, naming the font's very file in the pattern, for the rendering
// settings (hinting, antialiasing) the configuration gives that font. A
// file named exactly ranks first in fontconfig's match, before every other
// property, so where one font alone has that file the match is that font: its settings are prepared directly, as the
// match would prepare them, without scoring the other fonts (some 0.07 ms a font, eleven fonts before the window's
// first paint). Anything else is fontconfig's own match.
extern "C" __attribute__((visibility("default"))) FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern,
                                                                         FcResult* result) {
    using Match = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);
    static const Match fontconfigs = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontMatch"));
    if (const Taking t = std::exchange(taking, {}); t.prepared && t.pattern == pattern) {
        if (t.defaulted && !config && !t.prepared->sorted) {
            ++preparedTaken;
            *result = t.prepared->result;
            if (t.prepared->match) FcPatternReference(t.prepared->match);
            return t.prepared->match;
        }
        // Not Qt's steps after all: the substitutions put off are made now.
        fontconfigsSubstitute()(nullptr, pattern, FcMatchPattern);
        if (t.defaulted) fontconfigsDefaults()(pattern);
    }
    FcChar8* file = nullptr;
    FcChar8* another = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(pattern, FC_FILE, 1, &another) != FcResultMatch) {
        const bool indexed = FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch;
        // Held while its fonts are looked at, as fontconfig's match holds it
        // (another thread may bring the configuration up to date meanwhile).
        if (FcConfig* held = FcConfigReference(config)) {
            FcPattern* prepared = nullptr;
            if (FcPattern* font = onlyFontOf(held, file, indexed ? &index : nullptr))
                prepared = FcFontRenderPrepare(held, pattern, font);
            FcConfigDestroy(held);
            if (prepared) {
                *result = FcResultMatch;
                return prepared;
            }
        }
    }
    return fontconfigs(config, pattern, result);
}

namespace {

// Qt fills its font database from fontconfig's list of every installed
// font, asked with no pattern and these objects (Qt 6.4's own), at the
// form's first font: some 0.35 ms, right after the application object is
// made. Fontconfig's start-up thread makes that very list as soon as it has
// read its configuration, while Qt is still connecting to the display, and
// Qt's call takes it.
struct ListedAhead {
    FcConfig* config = nullptr;
    FcObjectSet* objects = nullptr;
    FcFontSet* fonts = nullptr;
    // The configuration's own sets then: fonts added since make another list.
    const FcFontSet* sets[2] = {};
    int counts[2] = {};
};
std::atomic<ListedAhead*> listedAhead{nullptr};

constexpr FcSetName listedSets[2] = {FcSetSystem, FcSetApplication};

void noteSets(FcConfig* config, const FcFontSet* (&sets)[2], int (&counts)[2]) {
    for (int i = 0; i < 2; ++i) {
        sets[i] = FcConfigGetFonts(config, listedSets[i]);
        counts[i] = sets[i] ? sets[i]->nfont : 0;
    }
}

// ---- the fonts the window shows first, prepared ahead

// A font the form gave a control: its family as Qt's database names it,
// case-folded, as Qt names it to fontconfig (the application's font: its
// family as it is written).
struct Wanted {
    std::string family;
    bool bold = false;
    int pixels = 0;
    // The application's font, which Qt draws from its stand-ins (the
    // desktop's "Sans Serif" is no family of its own): their sort first.
    bool standIns = false;
    auto operator<=>(const Wanted&) const = default;
};

struct Preparing {
    std::mutex lock;
    std::condition_variable changed;
    bool ready = false;    // fontconfig is set up; the list is made
    bool stopping = false; // no more fonts are wanted
    bool expecting = true;
    bool busy = false; // a font being worked out
    std::deque<Wanted> wanted;
    std::set<Wanted> seen;
    // The file and index Qt loads for a family, weight and slant: the last
    // such font in the list Qt fills its database from (an older version
    // of a font installed beside the newer one keeps the same style).
    std::map<std::tuple<std::string, int, int>, std::pair<std::string, int>> styles;
    std::deque<Prepared> prepared; // never moved: Qt is handed them
    std::atomic<bool> any{false};
    std::thread thread;
    // The application object joins it; a program that ends without
    // destroying that object must not end in std::terminate for it.
    ~Preparing() {
        if (thread.joinable()) thread.detach();
    }
};
Preparing preparing;

void noteStyles(const FcFontSet* fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* f = fonts->fonts[i];
        FcChar8 *family = nullptr, *file = nullptr;
        int weight = 0, slant = 0, width = FC_WIDTH_NORMAL, index = 0;
        if (FcPatternGetString(f, FC_FAMILY, 0, &family) != FcResultMatch ||
            FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetInteger(f, FC_WEIGHT, 0, &weight) != FcResultMatch ||
            FcPatternGetInteger(f, FC_SLANT, 0, &slant) != FcResultMatch)
            continue;
        FcPatternGetInteger(f, FC_WIDTH, 0, &width);
        FcPatternGetInteger(f, FC_INDEX, 0, &index);
        if (width != FC_WIDTH_NORMAL) continue;
        const QString folded = QString::fromUtf8(reinterpret_cast<const char*>(family)).toLower();
        preparing.styles[{folded.toStdString(), weight, slant}] = {reinterpret_cast<const char*>(file), index};
    }
}

// Makes the list; null where fontconfig gave none.
ListedAhead* listAhead() {
    auto* ahead = new ListedAhead;
    ahead->objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FILE, FC_INDEX, FC_LANG,
                                      FC_CHARSET, FC_FOUNDRY, FC_SCALABLE, FC_PIXEL_SIZE, FC_WIDTH, FC_FAMILYLANG,
                                      FC_CAPABILITY, static_cast<char*>(nullptr));
    FcPattern* none = FcPatternCreate();
    ahead->config = FcConfigReference(nullptr);
    if (ahead->objects && none && ahead->config) {
        noteSets(ahead->config, ahead->sets, ahead->counts);
        ahead->fonts = FcFontList(ahead->config, none, ahead->objects);
    }
    if (none) FcPatternDestroy(none);
    if (ahead->fonts) return ahead;
    delete ahead;
    return nullptr;
}

void dropListedAhead(ListedAhead* ahead) {
    if (!ahead) return;
    if (ahead->fonts) FcFontSetDestroy(ahead->fonts);
    if (ahead->objects) FcObjectSetDestroy(ahead->objects);
    if (ahead->config) FcConfigDestroy(ahead->config);
    delete ahead;
}

// The same objects in any order: an object set keeps its names in an order
// of its own.
bool sameObjects(const FcObjectSet* a, const FcObjectSet* b) {
    if (a->nobject != b->nobject) return false;
    for (int i = 0; i < a->nobject; ++i)
        if (std::none_of(b->objects, b->objects + b->nobject,
                         [&](const char* o) { return std::strcmp(o, a->objects[i]) == 0; }))
            return false;
    return true;
}

// Whether Qt will start on its X platform plugin: asked for by name, or
// Qt's default on a desktop that is not Wayland's.
bool startsOnX(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return std::strcmp(argv[i + 1], "xcb") == 0;
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return qgetenv("QT_QPA_PLATFORM") == "xcb";
    return qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
           qgetenv("XDG_SESSION_TYPE") != "wayland";
}

// Loads Qt's X platform plugin and the libraries it brings, as Qt loads
// it (lazily bound, its symbols its own), where Qt will look for it first:
// Qt's load then finds it there. So too what the plugin loads as it
// starts: the compose input method (Qt's default where none is asked for)
// and the cursors' library.
void loadXPlugin(int argc, char** argv) {
    if (!startsOnX(argc, argv) || qEnvironmentVariableIsSet("QT_PLUGIN_PATH")) return;
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // Each kept for the program's life, as Qt keeps it.
    (void)dlopen(QFile::encodeName(plugins + QStringLiteral("/platforms/libqxcb.so")).constData(),
                 RTLD_LAZY | RTLD_LOCAL);
    const QByteArray method = qgetenv("QT_IM_MODULE");
    if (method.isEmpty() || method == "compose")
        (void)dlopen(QFile::encodeName(plugins +
                                       QStringLiteral("/platforminputcontexts/libcomposeplatforminputcontextplugin.so"))
                         .constData(),
                     RTLD_LAZY | RTLD_LOCAL);
    (void)dlopen("libXcursor.so.1", RTLD_LAZY | RTLD_LOCAL);
}

} // namespace

// The list made ahead, once, for the very question it answers, while the
// configuration and its fonts are still those it was made from; anything
// else is fontconfig's own list.
extern "C" __attribute__((visibility("default"))) FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern,
                                                                        FcObjectSet* objects) {
    using List = FcFontSet* (*)(FcConfig*, FcPattern*, FcObjectSet*);
    static const List fontconfigs = reinterpret_cast<List>(dlsym(RTLD_NEXT, "FcFontList"));
    if (!config && pattern && objects && FcPatternObjectCount(pattern) == 0 && listedAhead.load()) {
        if (ListedAhead* ahead = listedAhead.exchange(nullptr)) {
            FcFontSet* taken = nullptr;
            // As fontconfig's own list does for the current configuration.
            if (sameObjects(objects, ahead->objects) && FcInitBringUptoDate()) {
                FcConfig* current = FcConfigReference(nullptr);
                const FcFontSet* sets[2] = {};
                int counts[2] = {};
                if (current == ahead->config) noteSets(current, sets, counts);
                if (current == ahead->config && std::equal(sets, sets + 2, ahead->sets) &&
                    std::equal(counts, counts + 2, ahead->counts))
                    std::swap(taken, ahead->fonts);
                if (current) FcConfigDestroy(current);
            }
            dropListedAhead(ahead);
            if (taken) return taken;
        }
    }
    return fontconfigs(config, pattern, objects);
}

namespace {

// The pattern Qt makes to load a font (its family, file and index, pixel
// size), before the substitutions.
FcPattern* asQtAsks(const std::string& family, const std::string& file, int index, int pixels) {
    FcPattern* p = FcPatternCreate();
    if (!p) return nullptr;
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcPatternAddInteger(p, FC_INDEX, index);
    FcPatternAddDouble(p, FC_PIXEL_SIZE, pixels);
    return p;
}

void drop(Prepared& d) {
    if (d.asked) FcPatternDestroy(d.asked);
    if (d.config) FcConfigDestroy(d.config);
    if (d.match) FcPatternDestroy(d.match);
    if (d.sorted) FcFontSetDestroy(d.sorted);
}

// Substitutes `p` and keeps the answer to what Qt asks next with it: the
// match, or (`sort`) the sort of every font. Null where there is none.
const Prepared* keep(FcPattern* p, bool sort) {
    Prepared done;
    done.asked = FcPatternDuplicate(p);
    done.config = FcConfigReference(nullptr);
    fontconfigsSubstitute()(nullptr, p, FcMatchPattern);
    fontconfigsDefaults()(p);
    if (sort)
        done.sorted = FcFontSort(nullptr, p, FcFalse, nullptr, &done.result);
    else
        done.match = FcFontMatch(nullptr, p, &done.result);
    FcPatternDestroy(p);
    if (!done.asked || !done.config || (sort && !done.sorted)) {
        drop(done);
        return nullptr;
    }
    std::lock_guard<std::mutex> l(preparing.lock);
    preparing.prepared.push_back(done);
    preparing.any = true;
    return &preparing.prepared.back();
}

// The engine Qt loads for `family` (as Qt names it) in that style.
void prepareEngine(const std::string& family, const std::string& folded, bool bold, int pixels) {
    const auto style = preparing.styles.find({folded, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, FC_SLANT_ROMAN});
    if (style == preparing.styles.end()) return;
    if (FcPattern* p = asQtAsks(family, style->second.first, style->second.second, pixels)) (void)keep(p, false);
}

// Qt's question for a family's stand-ins (its upright style, the common
// script: the language of the defaults), then the engine of the first.
void prepareStandIns(const Wanted& w) {
    FcPattern* p = FcPatternCreate();
    if (!p) return;
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(w.family.c_str()));
    FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
    if (FcPattern* defaults = FcPatternCreate()) {
        fontconfigsDefaults()(defaults);
        FcChar8* lang = nullptr;
        if (FcPatternGetString(defaults, FC_LANG, 0, &lang) == FcResultMatch) FcPatternAddString(p, FC_LANG, lang);
        FcPatternDestroy(defaults);
    }
    const Prepared* d = keep(p, true);
    FcChar8* first = nullptr;
    if (d && d->sorted->nfont > 0 && FcPatternGetString(d->sorted->fonts[0], FC_FAMILY, 0, &first) == FcResultMatch) {
        const std::string family = reinterpret_cast<const char*>(first);
        prepareEngine(family, QString::fromStdString(family).toLower().toStdString(), w.bold, w.pixels);
    }
}

// Works out what Qt will get for `w`, as Qt's own steps would.
void prepare(const Wanted& w) {
    if (w.standIns)
        prepareStandIns(w);
    else
        prepareEngine(w.family, w.family, w.bold, w.pixels);
}

void prepareWanted() {
    std::unique_lock<std::mutex> l(preparing.lock);
    for (;;) {
        preparing.changed.wait(l, [] { return !preparing.wanted.empty() || preparing.stopping; });
        if (preparing.wanted.empty()) return;
        const Wanted w = preparing.wanted.front();
        preparing.wanted.pop_front();
        preparing.busy = true;
        l.unlock();
        prepare(w);
        l.lock();
        preparing.busy = false;
        if (preparing.wanted.empty()) preparing.changed.notify_all();
    }
}

// The family as written: fontconfig's equality ignores its case.
bool sameFamily(FcPattern* a, FcPattern* b) {
    FcChar8 *x = nullptr, *y = nullptr;
    return FcPatternGetString(a, FC_FAMILY, 0, &x) == FcResultMatch &&
           FcPatternGetString(b, FC_FAMILY, 0, &y) == FcResultMatch && FcStrCmp(x, y) == 0;
}

const Prepared* preparedFor(FcPattern* p) {
    if (!preparing.any || FcPatternObjectCount(p) == 0) return nullptr;
    const Prepared* found = nullptr;
    {
        std::lock_guard<std::mutex> l(preparing.lock);
        for (const Prepared& d : preparing.prepared)
            if (FcPatternEqual(d.asked, p) && sameFamily(d.asked, p)) {
                found = &d;
                break;
            }
    }
    if (!found) return nullptr;
    FcConfig* current = FcConfigReference(nullptr);
    const bool same = current == found->config;
    if (current) FcConfigDestroy(current);
    return same ? found : nullptr;
}

// A set of the same fonts for the caller to destroy; null where none can
// be made.
FcFontSet* copyOf(const FcFontSet* fonts) {
    FcFontSet* copy = FcFontSetCreate();
    for (int i = 0; copy && i < fonts->nfont; ++i) {
        FcPatternReference(fonts->fonts[i]);
        FcFontSetAdd(copy, fonts->fonts[i]);
    }
    return copy;
}

// Qt's font engines are set up in its Gui library: where it lies in memory,
// looked up once (dladdr would search the library's symbols at every call).
bool fromQtGui(const void* caller) {
    struct Range {
        uintptr_t from = 0, to = 0;
    };
    static const Range gui = [] {
        Range r;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libQt6Gui.so")) return 0;
                auto* range = static_cast<Range*>(data);
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                    if (ph.p_type != PT_LOAD) continue;
                    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                    if (!range->from || start < range->from) range->from = start;
                    range->to = std::max<uintptr_t>(range->to, start + ph.p_memsz);
                }
                return 1;
            },
            &r);
        return r;
    }();
    const auto at = reinterpret_cast<uintptr_t>(caller);
    return at >= gui.from && at < gui.to;
}

} // namespace

// Qt loads each font with fontconfig's substitutions of its pattern and the
// match of the result, 0.1 ms a font (eleven before the window's first
// paint). Where the form's fonts were worked out ahead, on fontconfig's
// start-up thread, for the very pattern Qt's font engine asks with, under
// the same configuration, Qt gets that match; its pattern meanwhile goes
// through the substitutions and defaults untouched, as Qt's engine reads
// nothing of it but hands it to the match (any other caller gets
// fontconfig's own substitutions). Anything else is fontconfig's own.
extern "C" __attribute__((visibility("default"))) FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern,
                                                                            FcMatchKind kind) {
    taking = {};
    if (!config && pattern && kind == FcMatchPattern)
        if (const Prepared* d = preparedFor(pattern); d && fromQtGui(__builtin_return_address(0))) {
            taking = {pattern, d, false};
            return FcTrue;
        }
    return fontconfigsSubstitute()(config, pattern, kind);
}

extern "C" __attribute__((visibility("default"))) void FcDefaultSubstitute(FcPattern* pattern) {
    if (taking.prepared && taking.pattern == pattern && !taking.defaulted) {
        taking.defaulted = true;
        return;
    }
    taking = {};
    fontconfigsDefaults()(pattern);
}

// Qt's question for a family's stand-ins, where its answer was made ahead.
extern "C" __attribute__((visibility("default"))) FcFontSet*
FcFontSort(FcConfig* config, FcPattern* pattern, FcBool trim, FcCharSet** csp, FcResult* result) {
    using Sort = FcFontSet* (*)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*);
    static const auto fontconfigs = reinterpret_cast<Sort>(dlsym(RTLD_NEXT, "FcFontSort"));
    if (const Taking t = std::exchange(taking, {}); t.prepared && t.pattern == pattern) {
        if (t.defaulted && !config && !trim && !csp && t.prepared->sorted)
            if (FcFontSet* copy = copyOf(t.prepared->sorted)) {
                ++preparedTaken;
                *result = t.prepared->result;
                return copy;
            }
        fontconfigsSubstitute()(nullptr, pattern, FcMatchPattern);
        if (t.defaulted) fontconfigsDefaults()(pattern);
    }
    return fontconfigs(config, pattern, trim, csp, result);
}

namespace {

void startPreparing() {
    preparing.thread = std::thread([] {
        if (FcInit())
            if (ListedAhead* ahead = listAhead()) {
                noteStyles(ahead->fonts);
                listedAhead.store(ahead);
            }
        {
            std::lock_guard<std::mutex> l(preparing.lock);
            preparing.ready = true;
        }
        preparing.changed.notify_all();
        prepareWanted();
    });
}

void expect(const Wanted& w) {
    {
        std::lock_guard<std::mutex> l(preparing.lock);
        if (!preparing.expecting || !preparing.seen.insert(w).second) return;
        preparing.wanted.push_back(w);
    }
    preparing.changed.notify_all();
}

// The application's font, which the first edit field lays its text out in
// as it is made: at the pixel size Qt gives its size in points.
void expectApplicationFont() {
    const QFont f = QGuiApplication::font();
    if (f.bold() || f.italic() || f.families().size() != 1) return;
    qreal pixels = f.pixelSize();
    if (pixels <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        pixels = std::floor(f.pointSizeF() * screen->logicalDotsPerInchY() / 72 * 100 + 0.5) / 100;
    }
    if (pixels < 1 || pixels != std::floor(pixels)) return;
    expect({f.family().toStdString(), false, static_cast<int>(pixels), true});
}

void stopPreparing() {
    if (!preparing.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> l(preparing.lock);
        preparing.stopping = true;
    }
    preparing.changed.notify_all();
    preparing.thread.join();
    taking = {};
    preparing.any = false;
    for (Prepared& d : preparing.prepared) drop(d);
    preparing.prepared.clear();
    preparing.wanted.clear();
    preparing.seen.clear();
    preparing.styles.clear();
    preparing.ready = preparing.stopping = false;
    preparing.expecting = true;
}

} // namespace
#endif

namespace platform::testing {
void ListFontsAhead() {
#ifdef BREVALO_FONTCONFIG
    dropListedAhead(listedAhead.exchange(listAhead()));
#endif
}

void WaitForExpectedFonts() {
#ifdef BREVALO_FONTCONFIG
    std::unique_lock<std::mutex> l(preparing.lock);
    preparing.changed.wait(
        l, [] { return (preparing.wanted.empty() && !preparing.busy) || !preparing.thread.joinable(); });
#endif
}

FcPattern* PreparedMatch(FcPattern* asked) {
#ifdef BREVALO_FONTCONFIG
    const Prepared* d = preparedFor(asked);
    if (!d || !d->match) return nullptr;
    FcPatternReference(d->match);
    return d->match;
#else
    (void)asked;
    return nullptr;
#endif
}

FcFontSet* PreparedSort(FcPattern* asked) {
#ifdef BREVALO_FONTCONFIG
    const Prepared* d = preparedFor(asked);
    if (!d || !d->sorted) return nullptr;
    return copyOf(d->sorted);
#else
    (void)asked;
    return nullptr;
#endif
}

int ExpectedFontsTaken() {
#ifdef BREVALO_FONTCONFIG
    return preparedTaken;
#else
    return 0;
#endif
}
} // namespace platform::testing

void platform::ExpectFont(const TFont& font, int smaller) {
#ifdef BREVALO_FONTCONFIG
    // A size in points depends on the screen's resolution: not worked out.
    if (font.Height >= 0 || !preparing.thread.joinable()) return;
    const QFont drawn = ToQFont(font);
    const Wanted w{drawn.family().toLower().toStdString(), drawn.bold(), -font.Height - smaller};
    if (w.pixels >= 1) expect(w);
#else
    (void)font;
    (void)smaller;
#endif
}

namespace platform {

void StartFontsAhead(int argc, char** argv) {
#ifdef BREVALO_FONTCONFIG
    // Fontconfig reads its configuration and caches (some 3 ms) the first
    // time the form asks for a font; done here beside Qt's own start (the
    // display's connection, the plugins), Qt then finds it done. Fontconfig
    // is safe to set up from any thread.
    //
    // The X platform plugin is loaded first, before that thread runs: its
    // libraries' relocations write to page after page, and while another
    // thread of the program runs on another processor each such write has
    // the kernel interrupt that processor to flush its address cache (a
    // costly exit in a virtual machine; some 0.5 ms of the start here).
    //
    // The thread then works out the fonts the form gives its controls (see
    // platform::ExpectFont) until the window first shows.
    loadXPlugin(argc, argv);
    startPreparing();
#else
    (void)argc;
    (void)argv;
#endif
}

void FontsAheadOnceApplicationMade() {
#ifdef BREVALO_FONTCONFIG
    expectApplicationFont();
    std::unique_lock<std::mutex> l(preparing.lock);
    preparing.changed.wait(l, [] { return preparing.ready; });
#endif
}

void NoMoreFontsExpected(QWidget* window) {
#ifdef BREVALO_FONTCONFIG
    {
        std::lock_guard<std::mutex> l(preparing.lock);
        preparing.expecting = false;
        preparing.stopping = true;
    }
    preparing.changed.notify_all();
    // What was made ahead serves the fonts loaded before the first paint;
    // kept longer it would only hold memory.
    AfterFirstPaint(window, [] { stopPreparing(); });
#else
    (void)window;
#endif
}

void EndFontsAhead() {
#ifdef BREVALO_FONTCONFIG
    stopPreparing();
    dropListedAhead(listedAhead.exchange(nullptr));
#endif
}

} // namespace platform
