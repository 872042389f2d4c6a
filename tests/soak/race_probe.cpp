// Another program saving a group file while this one saves it too: how many
// of either side's lines are lost. The other program writes its own line
// into the file every `interval` ms the way an editor saves (a temporary
// file renamed over it); this program adds `saves` records through the data
// folder, each on the file as it last read it. Prints the lines lost on each
// side. The other program merges nothing, so it drops our lines whenever our
// save lands between its read and its rename: those are its losses. The
// other's lines that we drop are ours: they can only go in the moment
// between the data folder's last look at the file and its rename.
//
//   brevalo_race_probe [saves=300] [interval-ms=100] [pause-ms=20]
#include "platform/files.h"
#include "platform/text_lines.h"
#include "storage/data_folder.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::atoi(argv[1]) : 300;
    const int interval = argc > 2 ? std::atoi(argv[2]) : 100;
    const int pause = argc > 3 ? std::atoi(argv[3]) : 20;
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("DATA");
    const std::string dir = tmp.path().toStdString() + "//DATA//";
    const std::string file = dir + "velpar1.txt";
    platform::ReplaceWholeFile(file, "");

    // The other program, a process of its own: read, add its line, write aside, rename.
    const pid_t other = ::fork();
    if (other == 0) {
        for (int i = 0;; ++i) {
            std::string bytes;
            try {
                bytes = platform::ReadWholeFile(file);
            } catch (...) {
            }
            bytes += "other " + std::to_string(i) + "\r\n";
            const std::string temp = dir + "other.tmp";
            FILE* f = std::fopen(temp.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            std::rename(temp.c_str(), file.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        }
    }

    storage::DataFolder data;
    data.Open(dir);
    int failed = 0;
    for (int i = 0; i < saves; ++i) {
        try {
            std::vector<AnsiString> lines = data.LoadLines(file);
            std::this_thread::sleep_for(std::chrono::milliseconds(pause)); // the user types
            lines.push_back("mine " + std::to_string(i));
            data.SaveLines(file, lines);
        } catch (const std::exception&) {
            ++failed; // said to the user: not a silent loss
        }
    }
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);

    const std::vector<AnsiString> end = platform::SplitLines(platform::ReadWholeFile(file));
    const std::set<AnsiString> have(end.begin(), end.end());
    int mineLost = 0, otherLost = 0, otherMax = -1;
    for (int i = 0; i < saves; ++i)
        if (!have.count("mine " + std::to_string(i))) ++mineLost;
    for (const AnsiString& l : end)
        if (l.rfind("other ", 0) == 0) otherMax = std::max(otherMax, std::atoi(l.c_str() + 6));
    // The other program's saves are cumulative: each holds every earlier
    // line of its own, so the lines it wrote are 0 to its last one.
    for (int i = 0; i <= otherMax; ++i)
        if (!have.count("other " + std::to_string(i))) ++otherLost;
    mineLost -= failed;
    std::printf("race: %d saves here (%d refused and said), %d by the other program every %d ms; the other program's "
                "saves lost by ours: %d; ours lost by the other's: %d\n",
                saves, failed, otherMax + 1, interval, otherLost, mineLost);
    return otherLost == 0 ? 0 : 1;
}
