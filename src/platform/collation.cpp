#include "platform/collation.h"

#include "platform/ansistring.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Most comparisons in a sort are settled where the two texts first differ in
// a base letter, accents and case aside. Those are answered from a table of
// base letters per byte; the rest (accents or case deciding, ignorable or
// expanding characters in the way) go to the collator itself. The table is
// learnt from the collator (build() below) and built into the program as
// collation_table.inc, since learning it costs some 10 ms at every start,
// before the window can show. The unit tests learn it again from this
// machine's collator and compare, so an ICU that orders otherwise is caught
// at the build (brevalo_collation_table writes the file anew).

namespace platform {
namespace {

// The collator of CompareText, with its settings: the walk below only
// predicts what this one answers.
const QCollator& collator() {
    // One a thread: the sorts compare on several threads at once, and a
    // collator is not to be shared between them.
    thread_local const QCollator c = [] {
        QCollator k(QLocale(QLocale::Slovak, QLocale::Slovakia));
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setIgnorePunctuation(false);
        k.setNumericMode(false);
        return k;
    }();
    return c;
}

int collate(std::string_view a, std::string_view b) {
    // Lines are short; decoding them on the stack spares two allocations.
    constexpr size_t kShort = 128;
    if (a.size() <= kShort && b.size() <= kShort) {
        QChar da[kShort], db[kShort];
        return collator().compare(QStringView(da, DecodeTo(a, da)), QStringView(db, DecodeTo(b, db)));
    }
    return collator().compare(ToQt(a), ToQt(b));
}

// A primary class stands for one base letter (or digit, space, mark): its
// members differ at most in accents and case, and classes sort like their
// letters. Class 0 is the end of the text, shorter before longer.
using Class = std::uint16_t;
constexpr Class kEnd = 0;
constexpr Class kComplex = 0xFFFF; // not one base letter: the collator must decide
constexpr Class kNoPair = 0;       // in a pair row: these two bytes do not contract

struct Table {
    std::array<Class, 256> single;
    // Bytes that begin a contraction ("ch") have a row in `pairs`: the class
    // of each pair that contracts, kNoPair for the others.
    std::array<std::int16_t, 256> row;
    std::vector<std::array<Class, 256>> pairs;
};

#include "platform/collation_table.inc"

// What the comparison walks: the built-in table, or one just learnt.
struct TableView {
    const Class* single;
    const std::int16_t* row;
    const Class (*pairs)[256];
};

constexpr TableView builtIn{kBuiltInSingle, kBuiltInRow, kBuiltInPairs};

std::string byteString(int b) { return std::string(1, static_cast<char>(b)); }

// Gives each unit (a byte, or two bytes that contract) of `units`, sorted by
// the collator, its class: neighbours share one when nothing after them can
// reverse their order, i.e. "x" + the highest unit still sorts after "y" + the
// lowest. Units that carry more than one base letter (ß is "ss") give
// themselves away and are returned in `bad`.
std::vector<Class> classify(const std::vector<std::string>& units, std::vector<std::string>& bad) {
    std::vector<Class> classes(units.size(), kEnd);
    if (units.empty()) return classes;
    const std::string& lo = units.front();
    const std::string& hi = units.back();
    size_t first = 0; // first unit of the current class
    Class c = 1;
    classes[0] = c;
    for (size_t i = 1; i < units.size(); ++i) {
        const std::string& u = units[i];
        const std::string& f = units[first];
        if (collate(f + hi, u + lo) > 0) {
            // Same base letter as f; but a unit with more letters after it
            // sorts after f + lo.
            if (collate(u, f + lo) < 0)
                classes[i] = c;
            else
                bad.push_back(u);
        } else if (collate(f + hi, u) < 0) {
            first = i;
            classes[i] = ++c;
        } else {
            // Begins with f's letter and goes on, as a "dž" of one byte would:
            // it sorts among the f + x.
            bad.push_back(u);
        }
    }
    return classes;
}

Table build() {
    Table t;
    t.single.fill(kComplex);
    t.row.fill(-1);

    std::vector<std::string> sorted;
    for (int b = 1; b < 256; ++b) sorted.push_back(byteString(b));
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return collate(a, b) < 0; });
    // Units without a base letter (ignorable controls, the soft hyphen) sort
    // first: "b" after one of them sorts as plain "b", after "az".
    std::vector<std::string> weighted;
    std::string separator; // ignorable at every level counted
    for (const auto& u : sorted) {
        if (weighted.empty() && collate(u + "b", "az") > 0) {
            if (separator.empty() && collate("a" + u, "a") == 0) separator = u;
        } else {
            weighted.push_back(u);
        }
    }
    if (separator.empty() || weighted.size() < 2) return t; // nothing to learn from: always ask

    // Contractions: "xy" that differs from x and y kept apart by an ignorable,
    // which no contraction spans. Every following byte is tried, so a byte
    // that joins with anything the walk does not know is caught too. Pairs
    // are tried by the batch first, "xy0.xy1." against "x.y0x.y1" ('.' the
    // ignorable); only a batch that differs (a contraction, or some "y x" in
    // the second) is tried pair by pair. Long batches cost more per pair.
    constexpr int kBatch = 64;
    std::set<std::pair<unsigned char, unsigned char>> contracting;
    for (const auto& x : weighted) {
        for (int from = 0; from < 256; from += kBatch) {
            std::string joined, apart;
            for (int y = from; y < from + kBatch; ++y) {
                joined += x + byteString(y) + separator;
                apart += x + separator + byteString(y);
            }
            if (collate(joined, apart) == 0) continue;
            for (int y = from; y < from + kBatch; ++y)
                if (collate(x + byteString(y), x + separator + byteString(y)) != 0)
                    contracting.emplace(static_cast<unsigned char>(x[0]), static_cast<unsigned char>(y));
        }
    }

    // Bytes found complex along the way; each round removes at least one.
    std::set<unsigned char> complex;
    for (;;) {
        std::set<unsigned char> simple;
        for (const auto& u : weighted)
            if (!complex.count(static_cast<unsigned char>(u[0]))) simple.insert(static_cast<unsigned char>(u[0]));
        std::vector<std::string> units;
        for (unsigned char b : simple) units.push_back(byteString(b));
        bool changed = false;
        for (const auto& [x, y] : contracting) {
            if (!simple.count(x)) continue;
            // A pair the walk cannot see as one unit: x is left to the collator.
            if (!simple.count(y)) {
                complex.insert(x);
                changed = true;
            } else {
                units.push_back(byteString(x) + byteString(y));
            }
        }
        if (changed) continue;
        if (units.size() < 2) return t;
        std::stable_sort(units.begin(), units.end(), [](const auto& a, const auto& b) { return collate(a, b) < 0; });
        std::vector<std::string> bad;
        const std::vector<Class> classes = classify(units, bad);
        // The probes "+ lo" and "+ hi" must not contract with what they follow.
        const auto lo = static_cast<unsigned char>(units.front()[0]);
        const auto hi = static_cast<unsigned char>(units.back()[0]);
        for (const auto& [x, y] : contracting)
            if (simple.count(x) && (y == lo || y == hi)) bad.push_back(byteString(x));
        for (const auto& u : bad) complex.insert(static_cast<unsigned char>(u[0]));
        if (!bad.empty()) continue;

        for (size_t i = 0; i < units.size(); ++i) {
            const auto x = static_cast<unsigned char>(units[i][0]);
            if (units[i].size() == 1) {
                t.single[x] = classes[i];
                continue;
            }
            if (t.row[x] < 0) {
                t.row[x] = static_cast<std::int16_t>(t.pairs.size());
                t.pairs.emplace_back();
                t.pairs.back().fill(kNoPair);
            }
            t.pairs[static_cast<size_t>(t.row[x])][static_cast<unsigned char>(units[i][1])] = classes[i];
        }
        return t;
    }
}

// The class of the unit of s at i, stepping i past it.
inline Class next(const TableView& t, std::string_view s, size_t& i) {
    if (i == s.size()) return kEnd;
    const auto b = static_cast<unsigned char>(s[i++]);
    if (const int r = t.row[b]; r >= 0 && i < s.size()) {
        const Class pair = t.pairs[static_cast<size_t>(r)][static_cast<unsigned char>(s[i])];
        if (pair != kNoPair) {
            ++i;
            return pair;
        }
    }
    return t.single[b];
}

// The table the comparison walks. Windows orders by its own collator,
// not by the ICU the built-in table was learnt from: there it is learnt
// from that collator at first use, so the two never disagree.
#ifdef _WIN32
const TableView& table() {
    static const Table learnt = build();
    static const TableView view{learnt.single.data(), learnt.row.data(),
                                reinterpret_cast<const Class(*)[256]>(learnt.pairs.data())};
    return view;
}
#else
const TableView& table() { return builtIn; }
#endif

} // namespace

int CompareSlovak(std::string_view a, std::string_view b) {
    const TableView& t = table();
    const size_t shorter = std::min(a.size(), b.size());
    size_t m = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin());
    if (m == a.size() && m == b.size()) return 0;
    // A common beginning weighs the same in both, so the walk starts after
    // it; but not inside a pair, nor right after a complex byte, whose
    // effect on what follows is the collator's business.
    while (m > 0) {
        const auto c = static_cast<unsigned char>(a[m - 1]);
        if (t.single[c] != kComplex && t.row[c] < 0) break;
        --m;
    }
    size_t i = m, j = m;
    for (;;) {
        const Class x = next(t, a, i);
        const Class y = next(t, b, j);
        if (x == kComplex || y == kComplex) break;
        if (x != y) return x < y ? -1 : 1;
        if (x == kEnd) break; // same letters throughout: accents decide
    }
    return collate(a, b);
}

void AppendSlovakKey(std::string_view text, std::vector<std::uint16_t>& out, bool& whole, size_t limit) {
    const TableView& t = table();
    size_t i = 0;
    for (size_t units = 0;; ++units) {
        if (units == limit) {
            whole = i == text.size();
            return;
        }
        const Class c = next(t, text, i);
        if (c == kEnd || c == kComplex) {
            whole = c == kEnd;
            return;
        }
        out.push_back(c);
    }
}

namespace {

template <class T> void appendArray(std::string& out, const char* type, const char* name, const T* v, size_t n) {
    out += "constexpr ";
    out += type;
    out += " ";
    out += name;
    out += "[256] = {";
    for (size_t i = 0; i < n; ++i) {
        out += i % 16 == 0 ? "\n    " : " ";
        out += std::to_string(v[i]) + ",";
    }
    out += "\n};\n";
}

std::string source(const Class* single, const std::int16_t* row, const std::function<Class(size_t, size_t)>& pair,
                   size_t pairRows) {
    std::string out = "// The Slovak collator's base-letter classes per Windows-1250 byte, as\n"
                      "// platform/collation.cpp learns them; written by brevalo_collation_table.\n";
    appendArray(out, "Class", "kBuiltInSingle", single, 256);
    appendArray(out, "std::int16_t", "kBuiltInRow", row, 256);
    // One row at least, so that the array is never empty.
    out += "constexpr Class kBuiltInPairs[" + std::to_string(std::max<size_t>(pairRows, 1)) + "][256] = {";
    for (size_t r = 0; r < std::max<size_t>(pairRows, 1); ++r) {
        out += "{";
        for (size_t i = 0; i < 256; ++i) {
            out += i % 16 == 0 ? "\n    " : " ";
            out += std::to_string(r < pairRows ? pair(r, i) : kNoPair) + ",";
        }
        out += "\n},";
    }
    out += "};\n";
    return out;
}

} // namespace

std::string SlovakTableSource(bool learned) {
    if (!learned)
        return source(
            kBuiltInSingle, kBuiltInRow, [](size_t r, size_t i) { return kBuiltInPairs[r][i]; },
            std::size(kBuiltInPairs));
    const Table t = build();
    return source(
        t.single.data(), t.row.data(), [&t](size_t r, size_t i) { return t.pairs[r][i]; }, t.pairs.size());
}

} // namespace platform
