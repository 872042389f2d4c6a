// Starting with the current group read ahead, as the program's main does:
// the main list shows the file as it is when start-up loads it, whatever
// happened to it after the read.
#include "form/form_fixture.h"
#include "platform/files.h"
#include "storage/read_ahead.h"

#include <functional>

namespace {

TEST_F(FormTest, StartShowsTheCurrentGroupAsItIsWhenLoaded) {
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::vector<AnsiString> shown;
    };
    const std::string path = WorkDir() + "/DATA/velpar1.txt";
    const Case cases[] = {
        {"nothing", [] {}, {"alfa", "zeta"}},
        {"another program saved the group",
         [&] { platform::ReplaceWholeFile(path, "nove\r\nbeta\r\n"); },
         {"beta", "nove"}},
        // Merged into the file by start-up itself, before it loads it.
        {"a conflict copy came from another computer",
         [this] { WriteData("velpar1.sync-conflict-20261225-101010-ABCDEFG.txt", "gama\r\nzeta\r\n"); },
         {"alfa", "gama", "zeta"}},
        {"another group became the current one", [this] { WriteData("NASTAV1.ANO", "2"); }, {"druha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        WriteGroups({{"A", {"zeta", "alfa"}}, {"B", {"druha"}}});
        WriteData("NASTAV1.ANO", "1");
        storage::ReadAhead ahead(platform::GetCurrentDir());
        ahead.Finish();
        c.meanwhile();
        Start();
        EXPECT_EQ(Lines(f()->CheckListBox1), c.shown);
        EXPECT_EQ(f()->Panel5->Caption(), platform::IntToStr(static_cast<long long>(c.shown.size())));
        EXPECT_TRUE(Messages.empty());
    }
}

} // namespace
