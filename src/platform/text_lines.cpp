#include "platform/text_lines.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <vector>

namespace platform {

std::vector<AnsiString> SplitLines(std::string_view bytes) {
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    std::vector<AnsiString> lines;
    size_t start = 0;
    const size_t n = bytes.size();
    while (start < n) {
        size_t end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        lines.emplace_back(bytes.substr(start, end - start));
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<AnsiString>& lines) {
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

namespace {

const QCollator& collator() {
    static const QCollator c = [] {
        QCollator k(QLocale(QLocale::Slovak, QLocale::Slovakia));
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setIgnorePunctuation(false); // spaces and hyphens count, before digits and letters
        k.setNumericMode(false);
        return k;
    }();
    return c;
}

} // namespace

int CompareText(std::string_view a, std::string_view b) { return collator().compare(ToQt(a), ToQt(b)); }

void SortLines(std::vector<AnsiString>& lines) {
    // A natural merge sort: the lines are cut into the runs that are already
    // in order, and neighbouring runs are merged until one is left. A file the
    // program wrote is one run (one comparison per line to confirm), and the
    // lines of several groups are merged in a few passes. Merging takes the
    // left run first on ties, so equal lines keep their order.
    const size_t n = lines.size();
    if (n < 2) return;
    // All lines decoded once into one buffer, compared as views into it.
    size_t total = 0;
    for (const auto& l : lines) total += l.size();
    QString text(static_cast<qsizetype>(total), Qt::Uninitialized);
    std::vector<QStringView> keys;
    keys.reserve(n);
    QChar* d = text.data();
    for (const auto& l : lines) {
        QChar* const start = d;
        d = DecodeTo(l, d);
        keys.emplace_back(start, d - start);
    }
    const QCollator& c = collator();

    std::vector<size_t> bounds{0};
    for (size_t i = 1; i < n; ++i)
        if (c.compare(keys[i - 1], keys[i]) > 0) bounds.push_back(i);
    if (bounds.size() == 1) return;
    bounds.push_back(n);

    std::vector<size_t> order(n), scratch(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    while (bounds.size() > 2) {
        std::vector<size_t> next{0};
        for (size_t r = 0; r + 1 < bounds.size(); r += 2) {
            const size_t lo = bounds[r], mid = bounds[r + 1];
            const size_t hi = r + 2 < bounds.size() ? bounds[r + 2] : mid;
            size_t a = lo, b = mid, o = lo;
            while (a < mid && b < hi)
                scratch[o++] = c.compare(keys[order[b]], keys[order[a]]) < 0 ? order[b++] : order[a++];
            while (a < mid) scratch[o++] = order[a++];
            while (b < hi) scratch[o++] = order[b++];
            next.push_back(hi);
        }
        order.swap(scratch);
        bounds = std::move(next);
    }
    std::vector<AnsiString> sorted;
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(std::move(lines[i]));
    lines = std::move(sorted);
}

} // namespace platform
