#include "platform/application.h"

#include "platform/fonts_ahead.h"
#include "platform/testing.h"

#include "platform/form.h"
#include "platform/input.h"

#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <exception>
#include <thread>

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr, "Application") {
    // Fontconfig's set-up and the form's first fonts, worked out beside
    // Qt's own start (platform/fonts_ahead.cpp).
    platform::StartFontsAhead(argc, argv);
    qt_.reset(platform::NewApplication(argc, argv));
    platform::FontsAheadOnceApplicationMade();
    // One look on every desktop, close to the classic one the form was drawn for.
    if (QStyle* s = QStyleFactory::create("Fusion")) QApplication::setStyle(s);
    platform::RegisterFontSubstitutes();
    Application = this;
}

TApplication::~TApplication() {
    platform::EndFontsAhead();
    DestroyMainForm();
    if (Application == this) Application = nullptr;
}

// The print dialog and the message boxes are Qt's: they speak the user's
// language, as the rest of the window does.
void TApplication::Initialize() { platform::InstallQtTranslations(QLocale::system()); }

void TApplication::SetTitle(const AnsiString& title) {
    title_ = title;
    applyTitle();
}

void TApplication::applyTitle() {
    if (mainForm_) mainForm_->Widget()->setWindowIconText(platform::ToQt(title_));
}

void TApplication::setMainForm(TForm* form) {
    mainForm_ = form;
    // A title set before the form existed reaches its window here.
    applyTitle();
}

void TApplication::Run() {
    if (!mainForm_) return;
    // Every font the window shows first has been given by now.
    platform::NoMoreFontsExpected(mainForm_->Widget());
    mainForm_->Show();
    QApplication::exec();
}

void TApplication::DestroyMainForm() {
    if (!mainForm_) return;
    TForm* f = mainForm_;
    // Cleared before OnDestroy runs, so a message box opened from there gets no dying parent and a
    // nested call returns at once.
    mainForm_ = nullptr;
    if (f->OnDestroy) f->OnDestroy(f);
    delete f;
}

void TApplication::ShowException(const std::exception& e) {
    AnsiString msg = e.what();
    if (!msg.empty() && msg.back() != '.') msg += '.';
    if (platform::testing::MessageSink) {
        platform::testing::MessageSink(msg);
        return;
    }
    QWidget* parent = mainForm_ ? mainForm_->Widget() : nullptr;
    QMessageBox::critical(parent, platform::ToQt(title_), platform::ToQt(msg));
}

void TApplication::ShowMessage(const AnsiString& text) {
    if (platform::testing::MessageSink) {
        platform::testing::MessageSink(text);
        return;
    }
    QWidget* parent = mainForm_ ? mainForm_->Widget() : nullptr;
    QMessageBox::information(parent, platform::ToQt(title_), platform::ToQt(text));
}

void TApplication::Minimize() {
    if (mainForm_) mainForm_->Minimize();
}

void TApplication::Restore() {
    if (mainForm_) {
        QWidget* w = mainForm_->Widget();
        // Only the minimized bit is taken away, so a window that was maximized comes back
        // maximized.
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
}

void TApplication::BringToFront() {
    if (mainForm_) {
        mainForm_->Widget()->raise();
        mainForm_->Widget()->activateWindow();
    }
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

namespace platform {

namespace {

// Qt asks for the texts of the standard buttons (OK, Cancel, …) under
// QPlatformTheme; some of its catalogues (the Slovak one) still file them
// under QDialogButtonBox, where Qt looked them up before.
class QtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
        QString t = QTranslator::translate(context, sourceText, disambiguation, n);
        if (t.isEmpty() && context && qstrcmp(context, "QPlatformTheme") == 0)
            t = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return t;
    }
};

} // namespace

QTranslator* InstallQtTranslations(const QLocale& locale) {
    auto* translator = new QtTranslator(QCoreApplication::instance());
#ifdef _WIN32
    // One brevalo.exe with nothing beside it: Qt's Slovak catalogue is in
    // its resources.
    const QString folder = QStringLiteral(":/qt-translations");
#else
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

void Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        if (Application) Application->ShowException(e);
    }
}

} // namespace platform

namespace platform {

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> work) : QObject(window), work_(std::move(work)) {
        // A window the window system never shows (started on a desktop out
        // of sight) is never painted: the work then runs a second after the
        // loop starts.
        QTimer::singleShot(1000, this, [this] { post(); });
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) post();
        return false;
    }

private:
    void post() {
        if (posted_) return;
        posted_ = true;
        // Queued, so that the paint and its flush to the screen end first.
        QTimer::singleShot(0, this, [this] {
            auto work = std::move(work_);
            deleteLater();
            Dispatch(work);
        });
    }
    std::function<void()> work_;
    bool posted_ = false;
};

} // namespace

void AfterFirstPaint(QWidget* window, std::function<void()> work) {
    window->installEventFilter(new FirstPaintWatch(window, std::move(work)));
}

void RunAside(const std::function<void()>& work) {
    std::exception_ptr error;
    QEventLoop loop;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a std::thread would end the program, so it is carried over to
            // the caller.
            error = std::current_exception();
        }
        // Queued: the loop ends once it runs, even if the work ends first.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop can end while the thread is still returning. Joining first makes error ready to
    // read and keeps the captured locals alive until the thread is done with them.
    worker.join();
    QApplication::restoreOverrideCursor();
    if (error) std::rethrow_exception(error);
}

} // namespace platform
