#pragma once
// A fresh working directory with the DATA files a case needs, and the main
// form started in it, shown offscreen and driven through its widgets.
#include "app/form1.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files under DATA/ of the test's working directory.
    void WriteData(const std::string& name, const std::string& bytes);
    std::string ReadData(const std::string& name) const;
    bool DataExists(const std::string& name) const;
    // Identity of a file's current version, to tell a rewrite from no write.
    unsigned long long DataInode(const std::string& name) const;

    // Writes ALIAS and one file per group; each group's lines in file order.
    void WriteGroups(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups);

    TForm1* Start(); // constructs and shows the form (again, after Stop)
    void Stop();     // destroys the form, as closing the program does
    TForm1* f() const { return form_; }

    std::string WorkDir() const { return dir_->path().toStdString(); }
    std::vector<AnsiString> Messages; // exception messages the application showed

    // Lines of a list control.
    static std::vector<AnsiString> Lines(TListBox* list) { return list->Items()->Lines(); }
    void ClickGroup(int index, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // A click, or a double click, on a line of a list.
    static void ClickLine(TListBox* list, int index, Qt::KeyboardModifiers mods = Qt::NoModifier);
    static void DoubleClickLine(TListBox* list, int index);
    // Space on a line of the main list, as the user checks it from the keyboard.
    void ToggleLine(int index, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Tick() { form_->Timer1->Tick(); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    // The mouse moved over the middle of a control, delivered as the window
    // system does: to the widget under the pointer.
    void MoveMouseOver(TControl* c);
    // Check flags of the main list's lines.
    std::vector<bool> Checks() const;
    void TypeInto(TEdit* edit, const QString& text); // focuses the field first
    static void Type(QWidget* w, const QString& text);
    bool HasFocus(TWinControl* c) const;
    // Key events sent straight to a widget, as the window system delivers them.
    static void KeyPress(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    static void KeyRelease(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    static void KeyClick(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    std::unique_ptr<QTemporaryDir> dir_;
    QString oldDir_;
    TForm1* form_ = nullptr;
};

// Windows-1250 bytes of a UTF-8 literal.
inline std::string cp(const char* utf8) { return platform::Cp1250(utf8); }
