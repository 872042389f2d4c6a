// The drive box, the directory list and the file list: paths in the file
// system's bytes, folders from the drive's root, masks, and clicks only from
// the user.
#include "platform/browse.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "platform_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

TEST_F(PlatformTest, DrivePathsStayFileSystemBytes) {
    auto* drives = Place<TDriveComboBox>(form, "drives", 10, 10, 120, 21);
    const AnsiString prace = platform::PathFromQt(QString::fromUtf8("/tmp/Práca")); // the file system's bytes
    const AnsiString japanese = "/mnt/\xE6\x97\xA5\xE6\x9C\xAC";                    // no Windows-1250 byte
    drives->SetDrives({prace, "/", japanese}, japanese);
    ASSERT_EQ(drives->ItemCount(), 3);
    EXPECT_EQ(drives->Item(0), "/") << "the root first";
    EXPECT_EQ(drives->Item(1), prace);
    EXPECT_EQ(drives->Item(2), japanese);
    EXPECT_EQ(drives->Text(), japanese) << "the current volume, byte for byte";
    EXPECT_EQ(drives->Drive(), japanese);
    EXPECT_EQ(drives->Combo()->itemText(1), QString::fromUtf8("/tmp/Práca")) << "shown decoded";
    drives->SetText(prace);
    EXPECT_EQ(drives->Text(), prace);
    EXPECT_THROW(drives->Item(3), EListError);
}

TEST_F(PlatformTest, ComboBoxTextIsWindows1250) {
    auto* masks = Place<TComboBox>(form, "masks", 10, 10, 120, 21);
    // Needed for the last text below, which is not among the items; a Qt combo box that is not
    // editable takes only texts it lists.
    masks->SetEditable(true);
    masks->SetItems({"*.txt", "*.ano"});
    masks->SetText("*.ano");
    EXPECT_EQ(masks->Text(), "*.ano");
    masks->SetText("\x9a*.txt"); // "š*.txt"
    EXPECT_EQ(masks->Combo()->currentText(), QString::fromUtf8("š*.txt"));
    EXPECT_EQ(masks->Text(), "\x9a*.txt");
}

// An editable box gets its edit field only when it first shows (or when
// its Qt box is asked for); until then it answers as one that has it.
TEST_F(PlatformTest, AnEditableBoxNotYetShownAnswersAsAShownOne) {
    auto* whole = Place<TComboBox>(form, "whole", 10, 10, 120, 21);
    auto* hidden = Place<TComboBox>(form, "hidden", 10, 40, 120, 21);
    hidden->Hide();
    int changes = 0;
    hidden->OnChange = [&](TObject*) { ++changes; };
    using Step = std::function<void(TComboBox*)>;
    const std::vector<std::pair<const char*, Step>> steps{
        {"editable", [](TComboBox* c) { c->SetEditable(true); }},
        {"items",
         [](TComboBox* c) {
             c->SetItems({"*.txt", "*.ano"});
         }},
        {"an item's text", [](TComboBox* c) { c->SetText("*.ano"); }},
        {"a text of no item", [](TComboBox* c) { c->SetText("\x9a*.txt"); }},
        {"new items keep the text",
         [](TComboBox* c) {
             c->SetItems({"*.log", "*.txt"});
         }},
        {"an item chosen", [](TComboBox* c) { c->SetItemIndex(1); }},
        {"none chosen", [](TComboBox* c) { c->SetItemIndex(-1); }},
        {"the first item's text", [](TComboBox* c) { c->SetText("*.log"); }},
        {"a text again", [](TComboBox* c) { c->SetText("*.ma"); }},
    };
    for (const auto& [what, step] : steps) {
        step(whole);
        whole->Combo(); // its edit field made at once
        step(hidden);
        EXPECT_EQ(hidden->Text(), whole->Text()) << what;
        EXPECT_EQ(hidden->ItemIndex(), whole->ItemIndex()) << what;
    }
    ShowForm();
    hidden->Show();
    QComboBox* box = static_cast<QComboBox*>(hidden->Widget());
    ASSERT_TRUE(box->isEditable());
    EXPECT_EQ(box->currentText(), whole->Combo()->currentText());
    EXPECT_EQ(hidden->Text(), "*.ma");
    EXPECT_EQ(changes, 0) << "made by the box itself, not a change";
    // Typing into the field made at the show is a change, as before.
    box->lineEdit()->setText(QStringLiteral("*.b"));
    EXPECT_EQ(hidden->Text(), "*.b");
    EXPECT_EQ(changes, 1);
}

// A volume matches whole path components only. "/media/usb2/x" belongs to "/media/usb2" although
// "/media/usb" is also a prefix of its text, and "/media/usbx" falls back to "/".
TEST(DriveOf, TheLongestVolumeThatHoldsThePath) {
    platform::testing::SetMountedVolumes({"/", "/media/usb", "/media/usb2"});
    struct Case {
        const char* path;
        const char* drive;
    };
    for (const Case& c : {Case{"/home/a", "/"}, Case{"/media/usb", "/media/usb"}, Case{"/media/usb/x/y", "/media/usb"},
                          Case{"/media/usb2/x", "/media/usb2"}, Case{"/media/usbx", "/"}})
        EXPECT_EQ(platform::DriveOf(c.path), c.drive) << c.path;
    // The list outlives the test, so it is emptied for those that follow.
    platform::testing::SetMountedVolumes({});
}

// Two folders of a temporary directory stand for drives C and D.
class BrowseTest : public PlatformTest {
protected:
    void SetUp() override {
        old_ = QDir::currentPath();
        tmp_ = std::make_unique<QTemporaryDir>();
        root = platform::PathFromQt(tmp_->path());
        C = root + "/C";
        D = root + "/D";
        for (const char* d : {"C/texty/staré", "C/b", "C/.skryté", "D/x"}) QDir(tmp_->path()).mkpath(d);
        for (const char* f :
             {"C/texty/a.txt", "C/texty/B.TXT", "C/texty/c.log", "C/texty/README", "C/texty/.h.txt", "C/texty/d.t1t"})
            Write(root + "/" + f, "line\r\n");
        platform::testing::SetMountedVolumes({C, D});
        QDir::setCurrent(platform::PathToQt(C + "/texty"));
        PlatformTest::SetUp();
    }
    void TearDown() override {
        PlatformTest::TearDown();
        platform::testing::SetMountedVolumes({});
        QDir::setCurrent(old_);
    }
    // "staré" as the file system's bytes: UTF-8 on Linux, Windows-1250 on Windows.
    static AnsiString Stare() { return platform::PathFromQt(QString::fromUtf8("staré")); }
    static void Write(const AnsiString& path, const std::string& bytes) {
        QFile f(platform::PathToQt(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    static std::vector<AnsiString> Names(const TListBox* l) {
        std::vector<AnsiString> out;
        for (int i = 0; i < l->LineCount(); ++i) out.push_back(l->Line(i));
        return out;
    }
    static QString Shown(const TListBox* l, int i) {
        auto* v = static_cast<QAbstractItemView*>(l->Widget());
        return v->model()->index(i, 0).data().toString();
    }
    static QPoint LineCentre(const TListBox* l, int i) {
        auto* v = static_cast<QAbstractItemView*>(l->Widget());
        return v->visualRect(v->model()->index(i, 0)).center();
    }
    static QWidget* Viewport(const TListBox* l) { return static_cast<QAbstractItemView*>(l->Widget())->viewport(); }

    AnsiString root, C, D;

private:
    QString old_;
    std::unique_ptr<QTemporaryDir> tmp_;
};

TEST_F(BrowseTest, TheDirectoryListShowsTheWayFromTheDriveAndTheSubfolders) {
    auto* dirs = Place<TDirectoryListBox>(form, "dirs", 10, 10, 200, 150);
    EXPECT_EQ(dirs->Drive(), C);
    EXPECT_EQ(dirs->Directory(), C + "/texty") << "it starts at the working directory";
    EXPECT_EQ(Names(dirs), (std::vector<AnsiString>{C, "texty", Stare()}));
    EXPECT_EQ(dirs->Path(2), C + "/texty/" + Stare());
    EXPECT_EQ(dirs->ItemIndex(), 1) << "the current folder";
    EXPECT_EQ(Shown(dirs, 2), QString::fromUtf8("    staré")) << "indented, decoded";
    dirs->Open(0);
    EXPECT_EQ(Names(dirs), (std::vector<AnsiString>{C, "b", "texty"})) << "hidden folders are left out";
    EXPECT_THROW(dirs->Path(3), EListError);
}

TEST_F(BrowseTest, ADoubleClickOrEnterOpensAFolderAndTellsTheForm) {
    auto* dirs = Place<TDirectoryListBox>(form, "dirs", 10, 10, 200, 150);
    dirs->OnChange = Logs("change");
    ShowForm();
    QTest::mouseClick(Viewport(dirs), Qt::LeftButton, Qt::NoModifier, LineCentre(dirs, 2));
    QTest::mouseDClick(Viewport(dirs), Qt::LeftButton, Qt::NoModifier, LineCentre(dirs, 2));
    EXPECT_EQ(dirs->Directory(), C + "/texty/" + Stare());
    EXPECT_EQ(Log, std::vector<std::string>{"change"});
    Press(Qt::Key_Return);
    EXPECT_EQ(Log.size(), 1u) << "the folder shown already is no change";
    dirs->SetFocus();
    Press(Qt::Key_Up);
    ASSERT_EQ(dirs->ItemIndex(), 1);
    Press(Qt::Key_Return);
    EXPECT_EQ(dirs->Directory(), C + "/texty");
    EXPECT_EQ(Log.size(), 2u);
}

TEST_F(BrowseTest, AFolderThatCannotBeOpenedLeavesTheListsAsTheyWere) {
    auto* dirs = Place<TDirectoryListBox>(form, "dirs", 10, 10, 200, 150);
    auto* files = Place<TFileListBox>(form, "files", 10, 10, 200, 150);
    const auto before = Names(files);
    // One path does not exist and the other is a file, and both must fail in the same way.
    for (const AnsiString& bad : {C + "/gone", C + "/texty/a.txt"}) {
        EXPECT_THROW(dirs->SetDirectory(bad), EFileError) << bad;
        EXPECT_THROW(files->SetDirectory(bad), EFileError) << bad;
    }
    EXPECT_EQ(dirs->Directory(), C + "/texty");
    EXPECT_EQ(files->Directory(), C + "/texty");
    EXPECT_EQ(Names(files), before);
    // The failed calls must not have moved the process's working directory either.
    EXPECT_EQ(platform::GetCurrentDir(), C + "/texty");
}

// Case is ignored both in matching and in the order of the names. A semicolon separates
// alternatives, "?" stands for one character, and "*.*" also takes README, which has no dot. The
// hidden .h.txt is left out even where its name would fit.
TEST_F(BrowseTest, MasksChooseTheFiles) {
    auto* files = Place<TFileListBox>(form, "files", 10, 10, 200, 150);
    struct Case {
        const char* mask;
        std::vector<AnsiString> names;
    };
    for (const Case& c :
         {Case{"*.txt", {"a.txt", "B.TXT"}}, Case{"*.TXT", {"a.txt", "B.TXT"}},
          Case{"*.txt;*.log", {"a.txt", "B.TXT", "c.log"}}, Case{"*.*", {"a.txt", "B.TXT", "c.log", "d.t1t", "README"}},
          Case{"*.t?t", {"a.txt", "B.TXT", "d.t1t"}}, Case{"README", {"README"}}, Case{"*.ano", {}}}) {
        files->SetMask(c.mask);
        EXPECT_EQ(Names(files), c.names) << c.mask;
    }
}

TEST_F(BrowseTest, TheFileListTellsOfTheUsersChoiceOnly) {
    auto* files = Place<TFileListBox>(form, "files", 10, 10, 200, 150);
    files->SetMask("*.txt");
    files->OnClick = Logs("click");
    ShowForm();
    EXPECT_EQ(files->FileName(), "");
    QTest::mouseClick(Viewport(files), Qt::LeftButton, Qt::NoModifier, LineCentre(files, 1));
    EXPECT_EQ(files->FileName(), "B.TXT");
    // Choosing with the keyboard counts as the user's choice just as a click does.
    Press(Qt::Key_Up);
    EXPECT_EQ(files->FileName(), "a.txt");
    EXPECT_EQ(Log.size(), 2u) << "one click, one key";
    files->SetMask("*.*");
    files->SetDirectory(C + "/b");
    EXPECT_EQ(Log.size(), 2u) << "listing by program is no choice";
    EXPECT_EQ(files->FileName(), "");
}

TEST_F(BrowseTest, ListingAgainKeepsTheChosenFileWhileItIsThere) {
    auto* files = Place<TFileListBox>(form, "files", 10, 10, 200, 150);
    files->SetMask("*.*");
    // Under "*.*" the order is a.txt, B.TXT, c.log, so index 2 is c.log.
    files->SetItemIndex(2);
    ASSERT_EQ(files->FileName(), "c.log");
    files->SetDirectory(C + "/texty");
    EXPECT_EQ(files->FileName(), "c.log");
    // The choice is kept by file and not by position: c.log does not fit the new mask, so nothing
    // stays chosen.
    files->SetMask("*.txt");
    EXPECT_EQ(files->FileName(), "") << "no longer listed";
    files->SetItemIndex(0);
    files->SetDirectory(C + "/b");
    EXPECT_EQ(files->FileName(), "") << "another directory";
}

TEST_F(BrowseTest, ShowingADirectoryMakesItTheWorkingOne) {
    auto* files = Place<TFileListBox>(form, "files", 10, 10, 200, 150);
    // The ".." and the trailing slash are resolved, so Directory gives one plain form of the path.
    files->SetDirectory(C + "/b/../texty/");
    EXPECT_EQ(files->Directory(), C + "/texty");
    files->SetDirectory(D + "/x");
    EXPECT_EQ(platform::GetCurrentDir(), D + "/x");
    // The drive follows from the directory without a call to SetDrive.
    EXPECT_EQ(files->Drive(), D);
}

TEST_F(BrowseTest, AnotherDriveOpensAtTheWorkingDirectoryOrItsRoot) {
    auto* dirs = Place<TDirectoryListBox>(form, "dirs", 10, 10, 200, 150);
    auto* files = Place<TFileListBox>(form, "files", 10, 10, 200, 150);
    dirs->SetDrive(D);
    EXPECT_EQ(dirs->Directory(), D) << "the working directory is on C";
    // Changes the working directory behind the list's back, so that D has one other than its root.
    ASSERT_TRUE(platform::SetCurrentDir(D + "/x"));
    // The detour over C is needed because choosing the drive already shown does nothing.
    dirs->SetDrive(C);
    dirs->SetDrive(D);
    EXPECT_EQ(dirs->Directory(), D + "/x");
    // The list stands at the root while D was last opened at D/x, so a second opening of the drive
    // would show as a jump.
    dirs->SetDirectory(D);
    dirs->SetDrive(D);
    EXPECT_EQ(dirs->Directory(), D) << "the same drive changes nothing";
    // In the file list the drive alone changes, so Drive and Directory may name different volumes
    // until SetDirectory is called.
    files->SetDrive(D);
    EXPECT_EQ(files->Drive(), D);
    EXPECT_EQ(files->Directory(), C + "/texty") << "the file list takes its directory when it is set";
    // No such folder exists, and the refused drive must leave both drive and directory as they
    // were.
    EXPECT_THROW(dirs->SetDrive(root + "/E"), EFileError);
    EXPECT_EQ(dirs->Drive(), D);
    EXPECT_EQ(dirs->Directory(), D);
}

} // namespace
