#include "platform/controls.h"

#include "platform/application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

// What the user may type or paste: see NewTextValidator.
class TextValidator : public QValidator {
public:
    TextValidator(QObject* parent, const int* limit, const AnsiString* before, const bool* settingByProgram)
        : QValidator(parent), limit_(limit), before_(before), settingByProgram_(settingByProgram) {}

    State validate(QString& input, int& pos) const override {
        // Text set by program is taken as it is.
        if (settingByProgram_ && *settingByProgram_) return Acceptable;
        oneLine(input, pos);
        // What the code page lacks becomes its nearest letter or goes: a
        // paste never fails for one character.
        input = platform::NearestHoldable(input, &pos);
        if (limit_ && *limit_ > 0) {
            // No longer than the limit, or than the text was before this edit
            // (text set by program may be longer; it may be shortened).
            const qsizetype allowed =
                std::max<qsizetype>(*limit_, before_ ? static_cast<qsizetype>(before_->size()) : 0);
            const qsizetype excess = input.size() - allowed;
            if (excess > 0) {
                // The cursor stands after what was just typed or pasted: keep
                // as much of that as fits.
                if (pos < excess) return Invalid;
                input.remove(pos - excess, excess);
                pos -= static_cast<int>(excess);
            }
        }
        return Acceptable;
    }

private:
    const int* limit_;
    const AnsiString* before_;
    const bool* settingByProgram_;

    // Each line break (CR LF, CR or LF) becomes one space; NUL is dropped.
    static void oneLine(QString& s, int& pos) {
        if (!s.contains(QChar('\r')) && !s.contains(QChar('\n')) && !s.contains(QChar(0))) return;
        QString out;
        out.reserve(s.size());
        qsizetype newPos = -1;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (i >= pos && newPos < 0) newPos = out.size();
            const QChar c = s.at(i);
            if (c == QChar('\r') || c == QChar('\n')) {
                out += QChar(' ');
                if (c == QChar('\r') && i + 1 < s.size() && s.at(i + 1) == QChar('\n')) ++i;
            } else if (c != QChar(0)) {
                out += c;
            }
        }
        s = out;
        pos = static_cast<int>(newPos < 0 ? out.size() : newPos);
    }
};

class EditWidget : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // The text and selection as the key being pressed found them.
    struct Selection {
        QString text;
        int start = -1;
        int length = 0;
        bool cursorAtStart = false;
    };
    void notePressed() {
        pressed_ = Selection{text(), selectionStart(), static_cast<int>(selectedText().size()),
                             hasSelectedText() && cursorPosition() == selectionStart()};
    }

protected:
    // Ctrl with a letter edits nothing but select all, copy, cut, paste,
    // undo and redo. Qt on X11 binds Ctrl+D, Ctrl+E, Ctrl+K, Ctrl+U and
    // others to editing commands; those keys are the form's shortcuts, and
    // Ctrl+U would wipe the field on its way to the group list.
    void keyPressEvent(QKeyEvent* e) override {
        const auto mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods == Qt::ControlModifier && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
            switch (e->key()) {
            case Qt::Key_A:
            case Qt::Key_C:
            case Qt::Key_V:
            case Qt::Key_X:
            case Qt::Key_Y:
            case Qt::Key_Z:
                break;
            default:
                return e->accept();
            }
        }
        // A shortcut's handler moved the focus away, and the field dropped
        // its selection as it lost it: the key still acts on the selection
        // it was pressed on (Ctrl+C copies it, Ctrl+X cuts it), and the
        // field shows none afterwards, as a field without the focus does.
        const Selection was = std::exchange(pressed_, Selection{});
        const bool lost = window()->focusWidget() != this && was.start >= 0 && was.length > 0 && !hasSelectedText() &&
                          was.text == text();
        if (lost) {
            if (was.cursorAtStart)
                setSelection(was.start + was.length, -was.length);
            else
                setSelection(was.start, was.length);
        }
        QLineEdit::keyPressEvent(e);
        if (lost) deselect();
    }
    // The whole text is selected when the field is entered other than by
    // the mouse, by Tab as well as by program.
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason &&
            e->reason() != Qt::ActiveWindowFocusReason)
            selectAll();
    }

private:
    Selection pressed_;
};

} // namespace

QValidator* platform::NewTextValidator(QObject* parent, const int* limit, const AnsiString* before,
                                       const bool* settingByProgram) {
    return new TextValidator(parent, limit, before, settingByProgram);
}

TEdit::TEdit(TWinControl* parent, const char* name) : TWinControl(parent, name, new EditWidget) {
    auto* e = LineEdit();
    // The widget's own limit would cut text set by program; the validator
    // limits typing only.
    e->setMaxLength(32767);
    e->setValidator(platform::NewTextValidator(e, &maxLength_, &text_, &settingByProgram_));
    e->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(e, &QLineEdit::textChanged, e, [this] { userEdited(); });
    font_ = TFont{};
    lookChanged();
}

QLineEdit* TEdit::LineEdit() const { return static_cast<QLineEdit*>(widget_); }

bool TEdit::keyDown(WORD& key, TShiftState shift) {
    static_cast<EditWidget*>(widget_)->notePressed();
    return TWinControl::keyDown(key, shift);
}

void TEdit::userEdited() {
    if (settingByProgram_) return;
    AnsiString now;
    if (!platform::FromQt(LineEdit()->text(), now)) return; // the validator keeps this from happening
    if (now == text_) return;
    text_ = now;
    fire(OnChange);
}

void TEdit::SetText(const AnsiString& text) {
    if (text == text_) return;
    text_ = text;
    settingByProgram_ = true;
    LineEdit()->setText(platform::ToQt(text));
    settingByProgram_ = false;
    if (OnChange) OnChange(this);
}

void TEdit::SetMaxLength(int length) { maxLength_ = length; }

void TEdit::SelectAll() { LineEdit()->selectAll(); }
