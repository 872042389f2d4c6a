// What the window draws, read back by pixels: accents and descenders whole in
// every list, a full record unelided, captions and counters whole, and the
// confirm panel's buttons readable.
#include "form/form_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

// Text pixels: coloured ones. The grounds here are black or grey, the check
// boxes white, the frames grey, while every text colour the form uses is a
// strong colour.
bool IsInk(QRgb p) {
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
    const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return hi - lo > 40;
}

struct Box {
    int left, top, right, bottom; // inclusive
    int width() const { return right - left + 1; }
};

std::optional<Box> InkBox(const QImage& img, const QRect& area) {
    std::optional<Box> b;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!IsInk(img.pixel(x, y))) continue;
            if (!b)
                b = Box{x, y, x, y};
            else
                b = Box{std::min(b->left, x), std::min(b->top, y), std::max(b->right, x), std::max(b->bottom, y)};
        }
    return b;
}

// Which pixels of a box are text, row by row.
std::vector<std::vector<bool>> Mask(const QImage& img, const Box& b) {
    std::vector<std::vector<bool>> m;
    for (int y = b.top; y <= b.bottom; ++y) {
        m.emplace_back();
        for (int x = b.left; x <= b.right; ++x) m.back().push_back(IsInk(img.pixel(x, y)));
    }
    return m;
}

// `text` drawn whole in `font`, with nothing near to cut it: what a control
// should show of it. The baseline is at y = kBaseline.
constexpr int kBaseline = 60;
QImage Unclipped(const QFont& font, const QString& text, QColor ink, QColor ground) {
    QImage img(1200, 100, QImage::Format_RGB32);
    img.fill(ground);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QPoint(10, kBaseline), text);
    return img;
}

// After the layouts the views defer.
QImage Grab(QWidget* w) {
    QApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class Legibility : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Start();
    }
    QAbstractItemView* view(TListBox* l) const { return static_cast<QAbstractItemView*>(l->Widget()); }
};

// Every list draws each row as a cell from the row's top: the accents of
// the capitals show whole (the rows are lower than the substitute fonts'
// letters), and so do the descenders where the row has room for them.
TEST_F(Legibility, EveryListKeepsTheCapitalsAccents) {
    const QString sample = QString::fromUtf8("ŠČŽĎŤ"), plain = "SCZDT", descenders = "gjpqy";
    // Every capital with an accent that Slovak and Czech write.
    const QStringList capitals = {QString::fromUtf8("ÁÄČĎÉ"), QString::fromUtf8("ĚÍĹĽŇ"), QString::fromUtf8("ÓÔŔŘŠ"),
                                  QString::fromUtf8("ŤÚŮÝŽ")};
    struct Case {
        TListBox* list;
        int rowHeight;
        int descenderRowsLost; // at most, at the bottom
    } cases[] = {
        {f()->CheckListBox1, 15, 0},
        {f()->ListBox2, 12, 1},
        {f()->ListBox3, 15, 0},
    };
    // The strip grown, as the tick grows it, so that every sample row shows.
    f()->ListBox3->SetHeight(159);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list->Name());
        ASSERT_EQ(c.list->ItemHeight(), c.rowHeight);
        std::vector<AnsiString> lines;
        for (const QString& s : QStringList{sample, plain, descenders} + capitals)
            lines.push_back(platform::Cp1250(s.toUtf8().constData()));
        c.list->Items()->Assign(lines);
        c.list->ClearSelection();
        c.list->SetItemIndex(-1); // no selection or focus drawn over the text
        QAbstractItemView* v = view(c.list);
        const QImage shown = Grab(v->viewport());
        const QColor ink = platform::ToQColor(c.list->Font().Color);
        auto rowOf = [&](const QString& s) {
            for (int i = 0; i < c.list->LineCount(); ++i)
                if (platform::ToQt(c.list->Line(i)) == s) return v->visualRect(v->model()->index(i, 0));
            ADD_FAILURE() << "no row " << s.toStdString();
            return QRect();
        };
        auto inRow = [&](const QString& s) {
            const QRect r = rowOf(s);
            EXPECT_EQ(r.height(), c.rowHeight);
            const auto b = InkBox(shown, r);
            EXPECT_TRUE(b) << "row " << s.toStdString() << " shows nothing";
            return b ? Box{b->left, b->top - r.top(), b->right, b->bottom - r.top()} : Box{0, 0, 0, 0};
        };
        auto whole = [&](const QString& s) {
            const auto b = InkBox(Unclipped(v->font(), s, ink, Qt::black), QRect(0, 0, 1200, 100));
            return Box{b->left, b->top - kBaseline, b->right, b->bottom - kBaseline};
        };
        // Plain capitals stand on the baseline.
        ASSERT_EQ(whole(plain).bottom, -1);
        const int baseline = inRow(plain).bottom + 1;

        // The row with accents differs from the plain one above the
        // capitals' height.
        EXPECT_LT(inRow(sample).top, inRow(plain).top);
        for (const QString& s : QStringList{sample} + capitals)
            EXPECT_EQ(inRow(s).top - baseline, whole(s).top) << s.toStdString() << ": the accents are cut";
        EXPECT_GE(inRow(descenders).bottom - baseline, whole(descenders).bottom - c.descenderRowsLost)
            << "the descenders are cut";
    }
}

// A full record, 73 characters, shows whole beside its check box, never
// shortened with an ellipsis.
TEST_F(Legibility, TheMainListShowsAFullRecordWhole) {
    const AnsiString key = "WMWMWMWMWMWMWMW";
    const AnsiString text = AnsiString(53, 'M') + "W";
    const AnsiString record = " " + key + " - " + text;
    ASSERT_EQ(record.size(), 73u);
    f()->CheckListBox1->Items()->Assign({record});
    f()->CheckListBox1->SetItemIndex(-1);
    QAbstractItemView* v = view(f()->CheckListBox1);
    const QImage shown = Grab(v->viewport());
    const auto row = InkBox(shown, v->visualRect(v->model()->index(0, 0)));
    ASSERT_TRUE(row);
    const QImage full = Unclipped(v->font(), platform::ToQt(record), QColor(0, 255, 0), Qt::black);
    const auto want = InkBox(full, full.rect());
    ASSERT_TRUE(want);
    EXPECT_EQ(row->width(), want->width());
    EXPECT_EQ(Mask(shown, *row), Mask(full, *want)) << "the record is not drawn as it is stored";
    EXPECT_LT(row->right, v->viewport()->width());
}

// A caption's pixels as the control shows them, and as the same text looks
// drawn whole in the font the control uses.
struct CaptionPixels {
    Box shown, whole;
    bool sameLetters;
    QRect inside; // within the frame
};

CaptionPixels ReadCaption(TControl* c) {
    auto* l = static_cast<QLabel*>(c->Widget());
    const QImage shown = Grab(l);
    const QRect inside = l->contentsRect();
    const QColor ground = shown.pixel(inside.center().x(), inside.top());
    // Laid out as the label lays it out, in a box 400 pixels wider: a
    // centred caption lands on the same fraction of a pixel.
    QImage full(inside.width() + 400, inside.height(), QImage::Format_RGB32);
    full.fill(ground);
    {
        QPainter p(&full);
        p.setFont(l->font());
        p.setPen(platform::ToQColor(c->Font().Color));
        p.drawText(full.rect(), static_cast<int>(l->alignment()), l->text());
    }
    const auto s = InkBox(shown, inside);
    const auto w = InkBox(full, full.rect());
    EXPECT_TRUE(s && w) << c->Name() << " shows nothing";
    if (!s || !w) return {};
    return {*s, *w, Mask(shown, *s) == Mask(full, *w), inside};
}

// The help panel's captions are set in a substitute wider than the form's
// font; each still shows whole, in its own width.
TEST_F(Legibility, HelpCaptionsShowWhole) {
    f()->SpeedButton9->Click();
    for (TStaticText* t :
         {f()->StaticText1, f()->StaticText2, f()->StaticText3, f()->StaticText4, f()->StaticText5, f()->StaticText6,
          f()->StaticText7, f()->StaticText8, f()->StaticText9, f()->StaticText10, f()->StaticText11}) {
        const CaptionPixels p = ReadCaption(t);
        EXPECT_EQ(p.shown.width(), p.whole.width()) << t->Name();
        EXPECT_TRUE(p.sameLetters) << t->Name();
    }
    // The form's own font stays what the form gives, for what it reports.
    EXPECT_EQ(f()->StaticText7->Font().Height, -11);
}

// Counts up to 9,999,999 show whole in every counter and keep clear of its
// frame; a short count keeps the form's font as it is.
TEST_F(Legibility, CountersShowLongNumbersWhole) {
    for (TPanel* p : {f()->Panel3, f()->Panel5, f()->Panel6, f()->Panel11, f()->Panel19}) {
        for (const char* n : {"51011", "50001", "9999999"}) {
            p->SetCaption(n);
            const CaptionPixels c = ReadCaption(p);
            EXPECT_EQ(c.shown.width(), c.whole.width()) << p->Name() << " " << n;
            EXPECT_TRUE(c.sameLetters) << p->Name() << " " << n;
            EXPECT_GT(c.shown.left, c.inside.left()) << p->Name() << " " << n << " touches the frame";
            EXPECT_LT(c.shown.right, c.inside.right()) << p->Name() << " " << n << " touches the frame";
        }
        p->SetCaption("7");
        EXPECT_EQ(p->Widget()->font(), platform::ToQFont(p->Font())) << p->Name();
    }
}

// The confirm panel is dark grey; its buttons are drawn as every other push
// button is, dark caption on a light face.
TEST_F(Legibility, ConfirmButtonsAreOrdinaryPushButtons) {
    f()->SpeedButton1->Click();
    ASSERT_TRUE(f()->Panel12->Showing());
    const QColor face = QApplication::palette(f()->Button6->Widget()).color(QPalette::Button);
    for (TButton* b : {f()->Button6, f()->Button7}) {
        const QImage shown = Grab(b->Widget());
        // Beside the caption, inside the frame.
        const QColor at(shown.pixel(5, shown.height() / 2));
        EXPECT_LE(std::abs(at.lightness() - face.lightness()), 24) << b->Name() << " face " << at.name().toStdString();
        int darkest = 255;
        for (int x = 4; x < shown.width() - 4; ++x)
            darkest = std::min(darkest, QColor(shown.pixel(x, shown.height() / 2)).lightness());
        EXPECT_GE(at.lightness() - darkest, 128) << b->Name() << ": the caption does not stand out";
    }
}

} // namespace
