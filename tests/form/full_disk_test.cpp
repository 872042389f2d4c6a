// Every save on a full disk: the error is shown, every file of DATA stays as
// it was, and the program goes on. The disk is made full with the file-size
// limit, which stops root as well.
#include "common/disk_full.h"
#include "form/form_fixture.h"

#include <QDir>
#include <QTest>

#include <functional>
#include <map>

namespace {

// The fixture writes three groups and both settings files, and its test runs a table of user
// actions against them. For each case the form is started anew, prepared while saving still works,
// and then made to save inside a scope that holds the limit. A snapshot of DATA taken between
// those two steps is compared with one taken once the limit is gone. DATA is not rewritten between
// cases, so a case begins with whatever earlier preparations left there.
class FullDisk : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{"A", {"a1", "a2"}}, {"B", {"b1"}}, {"C", {"c1"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "0 0");
    }
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> all;
        // The lock file is left out, so a change in it can't fail the comparison of two snapshots.
        for (const QString& n : QDir(QString::fromStdString(WorkDir()) + "/DATA").entryList(QDir::Files))
            if (n != "brevalo.lock") all[n.toStdString()] = ReadData(n.toStdString());
        return all;
    }
};

TEST_F(FullDisk, EverySaveShowsTheErrorAndLeavesEveryFile) {
    struct Case {
        const char* what;
        std::function<void(TForm1*)> prepare; // before the disk is full
        std::function<void(TForm1*)> save;    // the user's action
    };
    const auto click = [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton); };
    const Case cases[] = {
        {"add a record (group file)",
         [&](TForm1* f) {
             f->Edit1->SetText("k");
             f->Edit2->SetText("t");
         },
         [&](TForm1* f) { click(f->Button1); }},
        {"delete checked (group file)", [&](TForm1*) { ToggleLine(0); }, [&](TForm1* f) { click(f->SpeedButton4); }},
        {"commit an edit (group file)",
         [&](TForm1* f) {
             FormTest::DoubleClickLine(f->CheckListBox1, 0);
             f->Edit3->SetText("a1 changed");
         },
         [&](TForm1* f) { click(f->Button2); }},
        {"rename a group (ALIAS)",
         [&](TForm1* f) {
             f->BeginGroupRename();
             f->Edit3->SetText("Renamed");
         },
         [&](TForm1* f) { click(f->Button2); }},
        {"create a group (ALIAS)", [&](TForm1*) {}, [&](TForm1* f) { click(f->SpeedButton2); }},
        {"delete a group (renumbering)",
         [&](TForm1* f) {
             ClickGroup(1);
             f->SpeedButton1->Click();
         },
         [&](TForm1* f) { click(f->Button6); }},
        {"a window option (NASTAV.ANO)", [&](TForm1*) {}, [&](TForm1* f) { click(f->CheckBox1); }},
        {"the other window option (NASTAV.ANO)", [&](TForm1*) {}, [&](TForm1* f) { click(f->CheckBox2); }},
        {"another group (NASTAV1.ANO)", [&](TForm1*) {}, [&](TForm1*) { ClickGroup(2); }},
    };
    for (const Case& c : cases) {
        Start();
        Messages.clear();
        c.prepare(f());
        // The snapshot has to follow the preparation, which may write by itself: ClickGroup(1) in
        // the group deletion case stores a new number in NASTAV1.ANO.
        const auto before = Files();
        {
            // The limit ends with this scope, before the files are read back and the form is
            // closed.
            DiskFull full(1);
            c.save(f());
        }
        // Messages was cleared after Start(), so the one message counted here comes from the case
        // itself, and an error reported twice would fail.
        EXPECT_EQ(Messages.size(), 1u) << c.what;
        EXPECT_EQ(Files(), before) << c.what;
        EXPECT_TRUE(f()->Visible()) << c.what;
        Stop();
    }
}

} // namespace
