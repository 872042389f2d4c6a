// The settings files' parsers: any first line gives options and a current
// group inside the groups there are.
#include "storage/data_files.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto options = storage::ParseWindowOptions(line);
    const auto text = storage::WindowOptionsText(options.stayOnTop, options.minimiseToTray);
    const auto back = storage::ParseWindowOptions(text);
    if (back.stayOnTop != options.stayOnTop || back.minimiseToTray != options.minimiseToTray) std::abort();
    const long long number = storage::ParseGroupNumber(line);
    for (int groups : {1, 2, 7, 1000}) {
        const int current = storage::CurrentGroupFor(number, groups);
        if (current < 0 || current >= groups) std::abort();
    }
    return 0;
}
