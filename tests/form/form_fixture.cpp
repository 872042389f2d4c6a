#include "form/form_fixture.h"
#include "platform/files.h"
#include "platform/testing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

void FormTest::SetUp() {
    oldDir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    ASSERT_TRUE(QDir::setCurrent(dir_->path()));
    // The sink holds a pointer to this fixture, so TearDown must clear it before the fixture goes.
    platform::testing::MessageSink = [this](const AnsiString& m) { Messages.push_back(m); };
}

// The order matters: the form's destroy handler runs while the directory and the message sink
// still exist, and the process leaves the directory before it is deleted.
void FormTest::TearDown() {
    Stop();
    platform::testing::MessageSink = nullptr;
    QDir::setCurrent(oldDir_);
    dir_.reset();
}

// Replaces the whole file. It is opened without text translation, so "\r\n" reaches the disk as
// given, and it is closed on return, ready for the form to read. A failed ASSERT leaves only this
// helper; the test goes on, marked as failed.
void FormTest::WriteData(const std::string& name, const std::string& bytes) {
    QDir(dir_->path()).mkpath("DATA");
    QFile file(dir_->path() + "/DATA/" + QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// The "<missing>" text keeps a file that cannot be opened apart from an empty one, which gives "".
std::string FormTest::ReadData(const std::string& name) const {
    QFile file(dir_->path() + "/DATA/" + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

bool FormTest::DataExists(const std::string& name) const {
    return QFileInfo::exists(dir_->path() + "/DATA/" + QString::fromStdString(name));
}

unsigned long long FormTest::DataInode(const std::string& name) const {
    return platform::EntryAt(dir_->path().toStdString() + "/DATA/" + name).inode;
}

void FormTest::WriteGroups(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups) {
    std::string alias;
    for (size_t i = 0; i < groups.size(); ++i) {
        alias += groups[i].first + "\r\n";
        std::string body;
        for (const auto& l : groups[i].second) body += l + "\r\n";
        WriteData("velpar" + std::to_string(i + 1) + ".txt", body);
    }
    WriteData("ALIAS", alias);
}

// Ends a form that is still running first, so a test can call it again to see what a new start
// loads.
TForm1* FormTest::Start() {
    Stop();
    // The application's main form, as the program makes it: minimising and
    // closing reach it.
    Application->CreateForm(form_);
    form_->Show();
    // Lets the events queued by showing the window run before the test acts on it.
    QApplication::processEvents();
    return form_;
}

void FormTest::Stop() {
    if (!form_) return;
    // As the program ends: the form's destroy handler runs.
    if (Application->MainForm() == form_)
        Application->DestroyMainForm();
    else
        delete form_;
    // Makes a second Stop harmless, such as the one in TearDown after a test has stopped the form
    // itself.
    form_ = nullptr;
}

void FormTest::ClickGroup(int index, Qt::KeyboardModifiers mods) {
    auto* view = static_cast<QAbstractItemView*>(form_->ListBox2->Widget());
    const QRect r = view->visualRect(view->model()->index(index, 0));
    // Item views take mouse events on their viewport, and visualRect gives the row in the
    // viewport's coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, r.center());
}

void FormTest::ClickLine(TListBox* list, int index, Qt::KeyboardModifiers mods) {
    auto* view = static_cast<QAbstractItemView*>(list->Widget());
    const QRect r = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, r.center());
}

void FormTest::DoubleClickLine(TListBox* list, int index) {
    auto* view = static_cast<QAbstractItemView*>(list->Widget());
    const QRect r = view->visualRect(view->model()->index(index, 0));
    // A plain click comes first, as from a real mouse, so the row is already selected when the
    // double click arrives.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

void FormTest::MoveMouseOver(TControl* c) {
    QWidget* window = form_->Widget();
    const QPoint at = c->Widget()->mapTo(window, c->Widget()->rect().center());
    // The event goes to the innermost visible child at that point, which may be something lying
    // over the control, or to the window itself where there is no child.
    QWidget* w = window->childAt(at);
    if (!w) w = window;
    const QPoint local = w->mapFrom(window, at);
    QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Space flips the check, so a second call on the same line unchecks it.
void FormTest::ToggleLine(int index, Qt::KeyboardModifiers mods) {
    form_->CheckListBox1->SetFocus();
    form_->CheckListBox1->SetItemIndex(index);
    KeyClick(form_->CheckListBox1->Widget(), Qt::Key_Space, mods);
}

std::vector<bool> FormTest::Checks() const {
    std::vector<bool> out;
    for (int i = 0; i < form_->CheckListBox1->Items()->Count(); ++i) out.push_back(form_->CheckListBox1->Checked(i));
    return out;
}

void FormTest::TypeInto(TEdit* edit, const QString& text) {
    edit->SetFocus();
    Type(edit->Widget(), text);
}

void FormTest::Type(QWidget* w, const QString& text) {
    // Each character as a key event carrying its text, as a keyboard layout
    // with Slovak letters sends them.
    for (QChar ch : text) {
        // For a letter the key code is that of its capital, so "k" is sent as Qt::Key_K; the text
        // carried by the event keeps the case.
        const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
        QWidget* edit = w;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &release);
    }
}

// The event carries no text, so it suits keys such as Return and Escape; letters go through Type.
// It is delivered straight to w, whether or not w has the focus.
void FormTest::KeyPress(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
}

void FormTest::KeyRelease(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &e);
}

void FormTest::KeyClick(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    KeyPress(w, key, mods);
    KeyRelease(w, key, mods);
}

bool FormTest::HasFocus(TWinControl* c) const { return c->Focused(); }
