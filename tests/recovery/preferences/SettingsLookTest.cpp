// Settings and Update as a person reads them in every language with the
// program's own catalogues: the page buttons carry their whole names, the
// update texts are not cut and nothing lies over them.
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preferences/AddHeaderAdvancedWdgt.h"
#include "recovery/preferences/AdvancePreference.h"
#include "recovery/preferences/GeneralPreference.h"
#include "recovery/preferences/ManuallyAddHeaderWdgt.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/update/QMinorUpdate.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/update/UpdateRules.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every test here runs over this list, so a language added to it is checked by all of them.
const LanguageType kLanguages[] = {LanguageEnglish, LanguageGerman,   LanguageFrench, LanguageItalian,
                                   LanguageSpanish, LanguageJapanese, LanguageChinese};

// The Preferences window opened from the menu in every language, each
// handed to `look` once its texts are laid out.
void InEveryLanguage(SignatureFixture& fixture, const std::function<void(QPreferencesMainWindow*)>& look)
{
    for (LanguageType language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        // The catalogue must be in place before the window is built, as widgets take their texts
        // on creation. Locals are destroyed in reverse order, so the window is gone before the
        // catalogue is.
        CatalogueLanguage catalogue(language);
        OpenedFromTheMenu opened(fixture.Tree());
        // Pending show and layout events are worked off first; before that the widgets may still
        // have their initial sizes.
        QApplication::processEvents();
        look(opened.window);
    }
}

// A text widget shows its whole text: a wrapped label is as tall as its
// text needs at its width, any other as wide, and it lies inside its parent.
void ExpectWhole(QWidget* widget)
{
    // A wrapped label cannot be judged by its width, since it breaks its lines to fit. If its text
    // needs 48 pixels of height at the present width and the label has 32, the last line is cut
    // and the check fails.
    const auto* label = qobject_cast<QLabel*>(widget);
    if (label && label->wordWrap())
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
    else
        EXPECT_LE(TextFitWidth(widget), widget->width()) << widget->objectName().toStdString();
    // geometry() is given in the parent's coordinates, hence the comparison with the parent's own
    // rect(). The widget must have a parent.
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry())) << widget->objectName().toStdString();
}

} // namespace

TEST(SettingsLook, PageButtonsCarryTheirWholeNames)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}});
    InEveryLanguage(fixture, [](QPreferencesMainWindow* window) {
        const struct { QPushButton* button; const char* name; } pages[] = {
            {window->m_pGeneralButton, "Preview"},
            {window->m_pFileListButton, "Supported File Types"},
            {window->m_pAdvanceButton, "Advanced Options"}};
        // An empty QRect has its right edge at -1, so the first button may start at 0 and needs no
        // special case.
        QRect before;
        for (const auto& page : pages) {
            // The expected name is looked up while the language is installed, so it follows the
            // catalogue and no translations are repeated here.
            const QString name = QCoreApplication::translate("QPreferencesMainWindow", page.name);
            EXPECT_EQ(page.button->text(), name);
            EXPECT_GE(page.button->width(), page.button->fontMetrics().horizontalAdvance(name)) << page.name;
            // Side by side inside the window, in their order.
            const QRect placed(page.button->mapTo(window, QPoint(0, 0)), page.button->size());
            EXPECT_TRUE(window->rect().contains(placed)) << page.name;
            // right() is the last pixel column inside a rectangle: after a button covering columns
            // 0 to 119 the next one has to start at 120 or later.
            EXPECT_GT(placed.left(), before.right()) << page.name;
            before = placed;
        }
    });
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
        // The size hint takes in the indicator and its spacing as well as the text, which the
        // text's advance alone would leave out.
        EXPECT_GE(check->width(), check->sizeHint().width()) << check->text().toStdString();
        EXPECT_GE(update.CheckUpdateButton->width(),
                  update.CheckUpdateButton->fontMetrics().horizontalAdvance(update.CheckUpdateButton->text()));
        // Measured with the size hint rather than the actual width, because what matters is where
        // the text ends, not how far the widget stretches.
        EXPECT_LT(check->x() + check->sizeHint().width(), update.comboBoxUpdates->x());
        EXPECT_LE(update.comboBoxUpdates->geometry().right(), update.width());
    }
}

TEST(SettingsLook, PreferencesPagesAndTheUpdateOfferShowTheirWholeTexts)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {241, 8, 1, 0, "zzz File", "zzz"}});
    InEveryLanguage(fixture, [](QPreferencesMainWindow* window) {

        GeneralPreference* general = window->m_pGeneralPreference;
        // The list type is spelled out because check boxes and labels have different pointer
        // types, from which no common one would be deduced.
        for (QWidget* text : std::initializer_list<QWidget*>{
                 general->ThumbPreviewCheckBox, general->ThumbPreviewLabel, general->ThumbConvertCheckBox,
                 general->ThumbConvertLabel, general->ScannningPreviewCheckBox, general->ScannningPreviewLabel,
                 general->FullVersionCheckBox, general->HidePartitionCheckBox, general->HidePartitionLabel})
            ExpectWhole(text);
        // The size list stands clear of the check box's text and of the line below.
        QCheckBox* hide = general->HidePartitionCheckBox;
        const QRect list = general->PartitionHideComboBox->geometry();
        // Only the part of the check box that its text fills is tested. The widget itself may
        // reach under the list without hiding anything.
        EXPECT_FALSE(list.intersects(QRect(hide->pos(), QSize(TextFitWidth(hide), hide->height()))));
        EXPECT_TRUE(general->rect().contains(list));
        EXPECT_FALSE(list.intersects(general->HidePartitionLabel->geometry()));

        // The page is opened by a click, as a person would, before anything on it is measured; a
        // page not yet shown may not have been laid out.
        QTest::mouseClick(window->m_pAdvanceButton, Qt::LeftButton);
        AdvancePreference* advanced = window->m_pAdvancePreference;
        AddHeaderAdvancedWdgt* learn = advanced->m_pAddHeaderAdvancedWdgt;
        for (QWidget* text : std::initializer_list<QWidget*>{learn->label, learn->label_3, learn->label_2})
            ExpectWhole(text);
        // bottom() is the label's last pixel row, so the list starts there at the earliest.
        EXPECT_GE(learn->listWidget->y(), learn->label->geometry().bottom());
        EXPECT_TRUE(advanced->frame->rect().contains(learn->geometry()));
        // The point lies on the radio button's indicator at its left edge. Choosing it brings up
        // the form for entering a signature by hand, which is measured next.
        QTest::mouseClick(advanced->KnowRadioButton, Qt::LeftButton, {}, QPoint(6, 10));
        ManuallyAddHeaderWdgt* byHand = advanced->m_pManuallyAddHeaderWdgt;
        for (QWidget* text : std::initializer_list<QWidget*>{byHand->SignatureLabel, byHand->label_2, byHand->label_4,
                                                              byHand->label_3, byHand->label_5, byHand->label_7,
                                                              byHand->label_9})
            ExpectWhole(text);
        EXPECT_TRUE(advanced->frame->rect().contains(byHand->geometry()));
        // Each tab is made current before its label is measured, for the same reason as the page
        // above: a hidden tab may still have its initial size.
        advanced->tabWidget->setCurrentIndex(1);
        ExpectWhole(advanced->label);
        EXPECT_GE(advanced->tableWidget->y(), advanced->label->geometry().bottom());
        advanced->tabWidget->setCurrentIndex(2);
        ExpectWhole(advanced->label_2);

        // The offer window takes no arguments, so the details of the update are put in place
        // before it is built. Both happen inside the callback, which gives each language a fresh
        // window.
        FillSoftwareUpdate(QStringLiteral("Minor"), QStringLiteral("16.3.0.1"), QStringLiteral("Minor Update"));
        QMinorUpdate offer;
        offer.show();
        QApplication::processEvents();
        // Only the text's own advance is required here, without the button's margins, so this is
        // the least width at which no letter is lost.
        EXPECT_GE(offer.WhatsNewBtn->width(), offer.WhatsNewBtn->fontMetrics().horizontalAdvance(offer.WhatsNewBtn->text()));
        EXPECT_TRUE(offer.WhatsNewBtn->parentWidget()->rect().contains(offer.WhatsNewBtn->geometry()));
    });
}
