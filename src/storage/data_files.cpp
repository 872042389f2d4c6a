/*
 * Builds paths and names and converts one-line texts by working on the arguments alone, without
 * opening a file or keeping state. Groups count from 0 in the program but from 1 in file names and
 * in the stored number, so the shift by one is made here. DataFolder::RecoverInterruptedWork
 * deletes whatever IsLeftoverOfSave accepts, so that test must stay strict.
 */
#include "storage/data_files.h"

#include <limits>

namespace storage {

AnsiString DataDirOf(const AnsiString& workingDir) { return workingDir + "//DATA//"; }

AnsiString GroupFilePath(const AnsiString& dataDir, int group) {
    // Widened before adding 1, so the largest int cannot overflow.
    return dataDir + "velpar" + std::to_string(static_cast<long long>(group) + 1) + ".txt";
}

WindowOptions ParseWindowOptions(std::string_view line) {
    if (line == "1 1") return {true, true};
    if (line == "0 0") return {false, false};
    if (line == "0 1") return {false, true};
    return {true, false};
}

AnsiString WindowOptionsText(bool stayOnTop, bool minimiseToTray) {
    return AnsiString(stayOnTop ? "1" : "0") + " " + (minimiseToTray ? "1" : "0");
}

long long ParseGroupNumber(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    constexpr long long maxValue = std::numeric_limits<long long>::max();
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        const int digit = line[i] - '0';
        // Tested before multiplying, so nothing overflows: after 922337203685477580 a 7 still fits
        // exactly, while an 8 gives maxValue, which further digits keep.
        value = value > (maxValue - digit) / 10 ? maxValue : value * 10 + digit;
    }
    // Negating cannot overflow; the lowest result is -maxValue.
    return negative ? -value : value;
}

int CurrentGroupFor(long long number, int groupCount) {
    if (groupCount < 1 || number < 1) return 0;
    if (number > groupCount) return groupCount - 1;
    // Here number lies in 1..groupCount, so the cast loses nothing.
    return static_cast<int>(number - 1);
}

std::vector<AnsiString> DefaultGroupNames(int count) {
    std::vector<AnsiString> names;
    for (int i = 1; i <= count; ++i) names.push_back("Velpar" + std::to_string(i));
    return names;
}

bool IsLeftoverOfSave(std::string_view name) {
    // name + ".brevalo-" + six letters or digits, as the whole-file write
    // names its temporary file (platform::TemporaryMark).
    constexpr std::string_view Mark = ".brevalo-";
    // Six for the tail and one for a base name; shorter names would make the subtractions below
    // wrap.
    if (name.size() < Mark.size() + 7) return false;
    const std::string_view tail = name.substr(name.size() - 6);
    for (const char c : tail)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    if (name.substr(name.size() - 6 - Mark.size(), Mark.size()) != Mark) return false;
    const std::string_view base = name.substr(0, name.size() - 6 - Mark.size());
    if (base == "ALIAS" || base == "NASTAV.ANO" || base == "NASTAV1.ANO" || base == "velpar.journal") return true;
    // velpar<N>.txt
    if (base.size() < 11 || base.substr(0, 6) != "velpar" || base.substr(base.size() - 4) != ".txt") return false;
    const std::string_view digits = base.substr(6, base.size() - 10);
    // GroupFilePath never pads its numbers, so "velpar01.txt" is not a group file.
    if (digits.empty() || digits[0] == '0') return false;
    for (const char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace storage
