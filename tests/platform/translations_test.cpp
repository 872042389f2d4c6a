// Qt's own dialogs in the user's language.
#include "platform/application.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a new box for each call, so the text comes from whichever translator is installed at that
// moment. The box owns the button, so the text is copied out before the box goes.
std::string buttonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text().toStdString();
}

} // namespace

TEST(QtTranslations, QtsOwnButtonsSpeakSlovakUnderASlovakLocale) {
    EXPECT_EQ(buttonText(QDialogButtonBox::Cancel), "Cancel") << "untranslated before";
    // The caller owns the translator, and its lifetime is how long Slovak stays in force.
    std::unique_ptr<QTranslator> slovak(platform::InstallQtTranslations(QLocale("sk_SK")));
    ASSERT_TRUE(slovak) << "Qt's Slovak translations are installed";
    struct Case {
        const char* context;
        const char* source;
        const char* slovak;
    };
    // The standard buttons' texts, and the print dialog's own.
    const Case cases[] = {
        {"QPlatformTheme", "Cancel", "Zrušiť"},          {"QPlatformTheme", "OK", "OK"},
        {"QPlatformTheme", "Close", "Zavrieť"},          {"QPrintDialog", "&Print", "&Tlačiť"},
        {"QPrintDialog", "&Options >>", "M&ožnosti >>"},
    };
    // Looks the texts up by context and source, so the print dialog's need no dialog opened.
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source).toStdString(), c.slovak) << c.source;
    EXPECT_EQ(buttonText(QDialogButtonBox::Cancel), "Zrušiť");
    EXPECT_EQ(buttonText(QDialogButtonBox::Ok), "OK");

    // Destroying a QTranslator also removes it from the application, so lookups fall back to the
    // source text, as the next line checks.
    slovak.reset(); // the other tests read Qt's own English
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}

TEST(QtTranslations, ALanguageQtHasNoTranslationForInstallsNothing) {
    EXPECT_EQ(platform::InstallQtTranslations(QLocale(QLocale::Zulu)), nullptr);
}
