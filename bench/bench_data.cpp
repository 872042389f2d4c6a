/*
 * Generates record lines from a seeded generator and lays them out as a data directory the program
 * can start in. LineMaker draws keys and texts, GroupLines collects the draws into one sorted
 * group and keeps it in a cache shared by the whole process, and the DataDir constructor writes
 * each group to its own file before the list of names and the two settings files. The cache has no
 * lock, so GroupLines belongs to one thread.
 */
#include "bench_data.h"

#include "platform/files.h"
#include "platform/strings.h"
#include "records/record_line.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <random>

namespace bench {
namespace {

// Letters as Windows-1250 bytes; a share of Slovak ones so that the collation
// meets accented letters and "ch" as it does with real notes.
const char* const Consonants[] = {"b", "c", "d", "f", "g", "h",  "j",    "k",    "l",    "m",    "n",    "p",
                                  "r", "s", "t", "v", "z", "ch", "\x9A", "\x9E", "\xE8", "\xBE", "\x9D", "\xF2"};
const char* const Vowels[] = {"a", "e",    "i",    "o",    "u",    "y",    "a",   "o",
                              "e", "\xE1", "\xED", "\xE9", "\xFA", "\xFD", "\xF4"};

class LineMaker {
public:
    explicit LineMaker(unsigned seed) : rng_(seed) {}

    AnsiString Line() {
        AnsiString key = word(3, 12);
        if (pick(5) == 0) key += std::to_string(pick(100));
        // The shift to upper case holds for ASCII letters alone, so a key that starts with an
        // accented byte stays as it is.
        if (pick(3) == 0 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 'a' + 'A');
        if (key.size() > records::KeyLength) key.resize(records::KeyLength);

        const size_t want = 10 + pick(records::TextLength - 10 + 1);
        AnsiString text = word(2, 10);
        for (;;) {
            AnsiString w = word(1, 10);
            if (text.size() + 1 + w.size() > want) break;
            text += ' ';
            text += w;
        }
        if (text.size() > records::TextLength) text.resize(records::TextLength);
        return records::BuildRecordLine(key, text);
    }

private:
    std::mt19937 rng_;

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    // Syllables are added until the word reaches len and any excess is cut, since "ch" or a last
    // pair may overshoot. A word always starts with a consonant.
    AnsiString word(size_t minLen, size_t maxLen) {
        const size_t len = minLen + pick(maxLen - minLen + 1);
        AnsiString w;
        while (w.size() < len) {
            if (pick(4) != 0 || w.empty()) w += Consonants[pick(std::size(Consonants))];
            w += Vowels[pick(std::size(Vowels))];
        }
        w.resize(len);
        return w;
    }
};

void writeFile(const QString& path, const std::string& bytes) {
    platform::ReplaceWholeFile(QFile::encodeName(path).toStdString(), bytes);
}

} // namespace

const std::vector<AnsiString>& GroupLines(int lines, int group) {
    // Sorting 100,000 lines with the program's collation takes a while;
    // every directory of that size reuses the same groups.
    static std::map<std::pair<int, int>, std::vector<AnsiString>> cache;
    auto it = cache.find({lines, group});
    if (it != cache.end()) return it->second;
    // The seed rests on the two arguments alone: (1000, 2) gives 7919000 + 209458 + 1 = 8128459.
    LineMaker maker(static_cast<unsigned>(lines) * 7919u + static_cast<unsigned>(group) * 104729u + 1u);
    std::vector<AnsiString> out;
    out.reserve(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) out.push_back(maker.Line());
    platform::SortLines(out);
    // Map nodes stay put on later insertions, so references handed out earlier remain valid.
    return cache.emplace(std::make_pair(lines, group), std::move(out)).first->second;
}

DataDir::DataDir(int groups, int lines, Order order) : dir_(QDir::tempPath() + "/brevalo-bench-XXXXXX") {
    if (!dir_.isValid()) return;
    const QString data = dir_.path() + "/DATA";
    QDir().mkpath(data);
    std::vector<AnsiString> names;
    for (int g = 1; g <= groups; ++g) {
        names.push_back("Skupina " + std::to_string(g));
        std::vector<AnsiString> body = GroupLines(lines, g);
        // body is a copy; shuffling the cached group itself would break the sorted order promised
        // to later callers.
        if (order == Order::Random) std::shuffle(body.begin(), body.end(), std::mt19937(static_cast<unsigned>(g)));
        writeFile(data + QString("/velpar%1.txt").arg(g), platform::JoinLines(body));
    }
    writeFile(data + "/ALIAS", platform::JoinLines(names));
    writeFile(data + "/NASTAV1.ANO", "1");
    writeFile(data + "/NASTAV.ANO", "0 1");
}

} // namespace bench
