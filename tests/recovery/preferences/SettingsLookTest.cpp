// Settings and Update as a person reads them in every language with the
// program's own catalogues: the page buttons carry their whole names, the
// update texts are not cut and nothing lies over them.
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const LanguageType kLanguages[] = {LanguageEnglish, LanguageGerman,   LanguageFrench, LanguageItalian,
                                   LanguageSpanish, LanguageJapanese, LanguageChinese};

} // namespace

TEST(SettingsLook, PageButtonsCarryTheirWholeNames)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}});
    for (LanguageType language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        CatalogueLanguage catalogue(language);
        OpenedFromTheMenu opened(fixture.Tree());
        QPreferencesMainWindow* window = opened.window;
        QApplication::processEvents();
        const struct { QPushButton* button; const char* name; } pages[] = {
            {window->m_pGeneralButton, "Preview"},
            {window->m_pFileListButton, "Supported File Types"},
            {window->m_pAdvanceButton, "Advance Options"}};
        QRect before;
        for (const auto& page : pages) {
            const QString name = QCoreApplication::translate("QPreferencesMainWindow", page.name);
            EXPECT_EQ(page.button->text(), name);
            EXPECT_GE(page.button->width(), page.button->fontMetrics().horizontalAdvance(name)) << page.name;
            // Side by side inside the window, in their order.
            const QRect placed(page.button->mapTo(window, QPoint(0, 0)), page.button->size());
            EXPECT_TRUE(window->rect().contains(placed)) << page.name;
            EXPECT_GT(placed.left(), before.right()) << page.name;
            before = placed;
        }
    }
}

TEST(SettingsLook, UpdateTextsWholeAndApart)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    for (LanguageType language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        CatalogueLanguage catalogue(language);
        UpdatePreference update;
        update.show();
        QApplication::processEvents();
        QCheckBox* check = update.CheckForUpdateCheckBox;
        EXPECT_GE(check->width(), check->sizeHint().width()) << check->text().toStdString();
        EXPECT_GE(update.CheckUpdateButton->width(),
                  update.CheckUpdateButton->fontMetrics().horizontalAdvance(update.CheckUpdateButton->text()));
        EXPECT_LT(check->x() + check->sizeHint().width(), update.comboBoxUpdates->x());
        EXPECT_LE(update.comboBoxUpdates->geometry().right(), update.width());
    }
}
