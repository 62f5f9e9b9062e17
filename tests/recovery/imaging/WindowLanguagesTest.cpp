// Settings, Update, Create Image and Load Image in each of the seven
// languages: their texts come from the program's catalogues, and every text
// they show has the room it needs.
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Both tests run the whole list. English is in it as the control: there a translated text must
// equal its source, while in the other six it must differ.
const LanguageType kLanguages[] = {LanguageEnglish, LanguageGerman,   LanguageFrench, LanguageItalian,
                                   LanguageSpanish, LanguageJapanese, LanguageChinese};

// The plain text of a label or button as a person reads it.
QString ShownText(const QWidget* widget)
{
    QString text;
    // A widget of another kind leaves the text empty, and TextWidgets then drops it.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    // Markup would count towards the measured width and spoil the comparison with the catalogue's
    // text, so "<b>Close</b>" is taken as "Close".
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    return text.trimmed();
}

// Every label and button of `window` that a person sees with a text.
QList<QWidget*> TextWidgets(QWidget* window)
{
    QList<QWidget*> shown;
    // The search goes through all levels of children. isVisibleTo asks whether a widget would show
    // with the window, so texts on a hidden page are left out.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if ((qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) && widget->isVisibleTo(window)
            && !ShownText(widget).isEmpty())
            shown << widget;
    }
    return shown;
}

// Whether the widget's text has its room: one line wide enough, or every
// line of a wrapped label tall enough.
bool Whole(QWidget* widget)
{
    // A wrapped label has no single line to measure, so its height is held against what the text
    // needs at the label's present width.
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap())
        return label->height() >= label->heightForWidth(label->width());
    // Polishing applies the style's font. Without it the size hint and the font metrics could be
    // those of another font.
    widget->ensurePolished();
    // The hint includes padding, so a tighter widget still passes if the bare text fits: with a
    // hint of 104, a text of 80 and a width of 90, the second test holds.
    return widget->width() >= widget->sizeHint().width()
           || widget->width() >= widget->fontMetrics().horizontalAdvance(ShownText(widget));
}

// A window and what to look for in it. `make` is a factory because each language needs a window
// built after its catalogue is in force; `name` also goes into the screenshot's file name.
struct Window
{
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    // English texts the window shows, with the catalogue context they are read from.
    QList<QPair<const char*, const char*>> texts;
};

} // namespace

TEST(WindowLanguages, SettingsUpdateAndImagingWindowsSpeakEachLanguageWhole)
{
    WidgetTestState state;
    pApp.m_nEdition = 32;
    const Window windows[] = {
        {"settings",
         [] {
             auto window = std::make_unique<QPreferencesMainWindow>(nullptr);
             window->OnInitialize();
             return std::unique_ptr<QWidget>(std::move(window));
         },
         {{"GeneralSettingsWdgt", "Show file preview instead of file icon"},
          {"QPreferencesMainWindow", "Close"}}},
        {"update", [] { return std::unique_ptr<QWidget>(std::make_unique<UpdatePreference>(nullptr)); },
         {{"UpdatePreference", "Check for updates automatically"}, {"UpdatePreference", "Close"}}},
        {"create-image",
         [] {
             auto window = std::make_unique<CreateImage>(nullptr);
             window->ShowDriveList();
             return std::unique_ptr<QWidget>(std::move(window));
         },
         {{"CreateImage", "Advanced Settings"}, {"CreateImage", "Create Image"}}},
        {"load-image",
         [] {
             auto window = std::make_unique<LoadImageWindow>(nullptr);
             window->GetImageList();
             return std::unique_ptr<QWidget>(std::move(window));
         },
         {{"LoadImageWindow", "Select a previously saved image file to recover data from it."},
          {"LoadImageWindow", "Load Image"}}},
    };
    for (LanguageType language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        // Lives for one pass of the loop. Each window is declared later and in an inner scope, so
        // it is destroyed before its catalogue is.
        CatalogueLanguage catalogue(language);
        for (const Window& each : windows) {
            SCOPED_TRACE(each.name);
            const std::unique_ptr<QWidget> window = each.make();
            window->show();
            // Pending layout events must run before any geometry is read, or the checks below
            // could measure sizes that are not final.
            QApplication::processEvents();
            QStringList shown;
            const QList<QWidget*> widgets = TextWidgets(window.get());
            for (QWidget* widget : widgets) {
                shown << ShownText(widget);
                EXPECT_TRUE(Whole(widget)) << widget->objectName().toStdString() << ": " << ShownText(widget).toStdString();
                // Inside the window, and over no other text.
                const QRect place(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
                // Both rectangles are in the window's own coordinates. In a window 300 wide, a
                // label at x 250 with width 60 ends at 309, beyond the last column 299, and fails.
                EXPECT_TRUE(window->rect().contains(place)) << widget->objectName().toStdString();
                for (QWidget* other : widgets) {
                    // A label set inside a button overlaps it by design, so a widget is not
                    // compared with itself, its ancestors or its descendants.
                    if (other == widget || other->isAncestorOf(widget) || widget->isAncestorOf(other))
                        continue;
                    // Touching edges are no overlap: columns 0 to 99 beside a text starting at 100
                    // pass.
                    EXPECT_FALSE(place.intersects(QRect(other->mapTo(window.get(), QPoint(0, 0)), other->size())))
                        << widget->objectName().toStdString() << " over " << other->objectName().toStdString();
                }
            }
            for (const auto& text : each.texts) {
                const QString english = QString::fromUtf8(text.second);
                const QString translated = QCoreApplication::translate(text.first, text.second);
                // translate() gives back the source text when the catalogue has no entry, so a
                // missing translation fails here. A text listed for a window must therefore differ
                // from English in all six other languages.
                EXPECT_EQ(translated == english, language == LanguageEnglish) << text.second;
                // The match is with one widget's whole text, trimmed as ShownText trims it, not
                // with a part of a longer one.
                EXPECT_TRUE(shown.contains(translated.trimmed())) << translated.toStdString() << " not in: "
                                                                  << shown.join(" | ").toStdString();
            }
            // Pictures are taken only when the variable is set. The result of the command is not
            // checked, so a missing tool does not fail the test.
            const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR");
            if (!shots.isEmpty() && language == LanguageGerman) {
                QTest::qWait(500);
                QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                             shots + QStringLiteral("/hW-%1-de.png").arg(QLatin1String(each.name))});
            }
        }
    }
}

// An .iso chosen in Load Image: the message says how such an image is read,
// attached as a loop device, in the person's language.
TEST(WindowLanguages, LoadImageTellsTheWayForAnIsoInEachLanguage)
{
    WidgetTestState state;
    pApp.m_nEdition = 32;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString iso = folder.filePath(QStringLiteral("holiday.iso"));
    {
        // The file is 1 MiB long with nothing written into it, and the block closes it before the
        // window opens it.
        QFile file(iso);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 20));
    }
    // This is the lookup key as well as the English text, so it must match the catalogue's source
    // text to the letter. The %1 is filled only after translation.
    const char* hint = "To recover data from an image made by another program, such as an .iso file, attach it "
                       "read-only as a loop device: %1. Its volumes then appear on the drive page.";
    for (LanguageType language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        CatalogueLanguage catalogue(language);
        LoadImageWindow window;
        window.show();
        window.GetImageList();
        QString shown;
        // The answer is set up before the click, because a modal dialog keeps the click from
        // returning until it is closed.
        AnswerNextModal([&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            files->selectFile(iso);
            // Set up before the file dialog is accepted, since accepting it is what leads to the
            // message.
            AnswerNextModal([&](QDialog* message) {
                for (const QTextEdit* edit : message->findChildren<QTextEdit*>())
                    shown += edit->toPlainText();
                // The message's text may sit in text edits or in labels, so both are gathered; the
                // line break keeps neighbouring labels from running together.
                for (const QLabel* label : message->findChildren<QLabel*>())
                    shown += label->text() + QLatin1Char('\n');
                const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR");
                if (!shots.isEmpty() && (language == LanguageGerman || language == LanguageJapanese)) {
                    QTest::qWait(500);
                    QProcess::execute(QStringLiteral("import"),
                                      {QStringLiteral("-window"), QStringLiteral("root"),
                                       shots + QStringLiteral("/hW-iso-%1.png").arg(LanguageCode(language))});
                }
                message->done(QDialog::Accepted);
            });
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(files)->accept();
        });
        QTest::mouseClick(window.m_pAddButton, Qt::LeftButton);
        const QString translated = QCoreApplication::translate("LoadImageWindow", hint);
        EXPECT_EQ(translated == QLatin1String(hint), language == LanguageEnglish);
        // The path goes into the command first and the command then into the sentence, ending for
        // example in -P "/tmp/x/holiday.iso" with its quotes.
        const QString expected = translated.arg(QStringLiteral("sudo losetup -r -f --show -P \"%1\"").arg(iso));
        // Both sides are simplified, so line breaks and repeated spaces in the message do not
        // matter.
        EXPECT_TRUE(shown.simplified().contains(expected.simplified())) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QCoreApplication::translate("LoadImageWindow", "It is not a valid image file.")))
            << shown.toStdString();
        // The refused file must leave no row behind in the list.
        EXPECT_EQ(window.m_pImageTree->topLevelItemCount(), 0);
    }
}
