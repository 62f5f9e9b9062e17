/*
 * Shared tools for the widget tests: objects that set up global state and undo it when their scope
 * ends, helpers that answer or close modal dialogs, and senders of synthetic mouse and close
 * events. A modal dialog holds up the code that opened it while its own event loop runs, so the
 * dialog helpers work from timers which that loop serves. They must therefore be set up before the
 * call that opens the dialog, and they find it through activeModalWidget().
 */
#include "platform/plist/PlistFormat.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include "recovery/core/DriveLoaders.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/core/StartUp.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/SmallDialogs.h"
#include "recovery/core/SettingsStores.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

void SetLanguage(LanguageType language)
{
    SetLanguageFlags(language);
}

WidgetTestState::WidgetTestState() : m_edition(pApp.m_nEdition)
{
    unsigned char* bytes[6] = {&pApp.m_bGerman, &pApp.m_bFrench, &pApp.m_bItalian,
                               &pApp.m_bSpanish, &pApp.m_bJapanese, &pApp.m_bChinese};
    // The bytes are saved before SetLanguage below overwrites them.
    for (int i = 0; i < 6; ++i)
        m_languages[i] = *bytes[i];
    // setPath affects only QSettings objects created later, so this object must exist before the
    // tested code opens its settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(PlistFormat(), QSettings::UserScope, m_dir.path());
    SetLanguage(LanguageEnglish);
}

WidgetTestState::~WidgetTestState()
{
    pApp.m_nEdition = m_edition;
    // Same order as in the constructor, since m_languages is matched by index alone.
    unsigned char* bytes[6] = {&pApp.m_bGerman, &pApp.m_bFrench, &pApp.m_bItalian,
                               &pApp.m_bSpanish, &pApp.m_bJapanese, &pApp.m_bChinese};
    for (int i = 0; i < 6; ++i)
        *bytes[i] = m_languages[i];
}

CatalogueLanguage::CatalogueLanguage(LanguageType language)
{
    const QString code = LanguageCode(language);
    // arg() replaces both places of %1: a code XX gives Translation/XX/LANG_XX.qm.
    const QString catalogue = QStringLiteral(SUITE_BUNDLE_DIR "/Vuvazove.app/Contents/Resources/Vuvazove.app/Contents/"
                                             "Resources/Translation/%1/LANG_%1.qm")
                                  .arg(code);
    // English loads nothing and leaves the translator empty. A failed load marks the test as
    // failed but does not stop it.
    if (language != LanguageEnglish && !m_translator.load(catalogue))
        ADD_FAILURE() << "no catalogue " << catalogue.toStdString();
    QCoreApplication::installTranslator(&m_translator);
    SetLanguage(language);
}

CatalogueLanguage::~CatalogueLanguage()
{
    QCoreApplication::removeTranslator(&m_translator);
    SetLanguage(LanguageEnglish);
}

bool ShowsWhole(const QWidget* widget, const QString& text)
{
    return widget->width() >= widget->fontMetrics().horizontalAdvance(text);
}

bool IsBusyDialog(const QDialog* dialog)
{
    return qobject_cast<const ProgressDlg*>(dialog) || qobject_cast<const FileMask*>(dialog)
           || qobject_cast<const SwitchToDeepScanDialog*>(dialog);
}

void AnswerNextModal(std::function<void(QDialog*)> answer)
{
    // A busy dialog may be up first on a loaded machine: the answer is for
    // the dialog that asks or tells something.
    AnswerNextModalWhere([](QDialog* dialog) { return !IsBusyDialog(dialog); }, std::move(answer));
}

void AnswerNextModalWhere(std::function<bool(QDialog*)> wanted, std::function<void(QDialog*)> answer)
{
    // Looks again on each pass of the event loop until a dialog fits, then answers once. The wait
    // has no end of its own and can outlive the caller's scope, so the functions must not refer to
    // locals that may be gone by then.
    QTimer::singleShot(0, [wanted, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !wanted(dialog))
            return AnswerNextModalWhere(wanted, answer);
        answer(dialog);
    });
}

DialogCatcher::DialogCatcher()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Busy dialogs are closed here as well, unlike in the helpers that ask IsBusyDialog.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            m_shown << QString::fromLatin1(dialog->metaObject()->className());
            dialog->done(0);
        }
    });
    m_timer.start(0);
}

DialogAnswers::DialogAnswers(std::vector<std::function<void(QDialog*)>> answers) : m_answers(std::move(answers))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // An answered dialog can stay up for several ticks; m_last keeps it from using up the next
        // answer too. As a QPointer it becomes null when that dialog is deleted.
        if (!dialog || !dialog->isVisible() || dialog == m_last || IsBusyDialog(dialog))
            return;
        m_last = dialog;
        // With two answers, the first dialog takes index 0 and the second index 1; a third finds
        // m_next at 2, is noted as unexpected and closed.
        if (m_next < m_answers.size()) {
            m_answers[m_next++](dialog);
            return;
        }
        m_unexpected << QString::fromLatin1(dialog->metaObject()->className());
        dialog->done(0);
    });
    m_timer.start(0);
}

ShownMessages::ShownMessages(int intervalMs)
{
    QObject::connect(&timer, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Skipped dialogs stay open and are not recorded; another helper or their owner has to
        // close them.
        if (!dialog || !dialog->isVisible() || IsBusyDialog(dialog) || qobject_cast<MsgInfoDlg*>(dialog)
            || qobject_cast<QFileDialog*>(dialog))
            return;
        QString text;
        for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            text += edit->toPlainText();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            text += label->text() + QLatin1Char('\n');
        shown << text;
        // No is clicked so that the dialog's own handling of that button runs. A message without a
        // visible No is rejected directly.
        if (auto* question = qobject_cast<ExtendedMessageDlg*>(dialog); question && question->NoButton->isVisible())
            question->NoButton->click();
        else
            dialog->done(QDialog::Rejected);
    });
    timer.start(intervalMs);
}

bool EndsTheProgram(const std::function<void()>& act)
{
    // Both timers go with this call: an ending left over would end
    // whatever loop ran next, a dialog's among them.
    QTimer start;
    QTimer after;
    start.setSingleShot(true);
    after.setSingleShot(true);
    // If act does not end the loop, this does so with code 1, which makes the result false;
    // exit(0) from within act makes it true.
    QObject::connect(&after, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    QObject::connect(&start, &QTimer::timeout, [&] {
        act();
        // Started only once act has returned, so a dialog that act runs is not cut short.
        after.start(0);
    });
    start.start(0);
    const bool ended = QCoreApplication::exec() == 0;
    // The last window closed asks the loop to quit as well.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return ended;
}

void WindowManagerClose(QWidget* window)
{
    QCloseEvent event;
    // windowHandle() is null until the widget has a native window, so the window must have been
    // shown before.
    QApplication::sendEvent(window->windowHandle(), &event);
}

namespace {

// Delivers the event straight to the given widget, not to a child under the point, and returns
// after it was handled. `button` is the one that caused the event, `buttons` those held down after
// it.
void SendMouse(QWidget* window, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPoint global = window->mapToGlobal(local);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

} // namespace

void PressAt(QWidget* window, QPoint local, Qt::MouseButton button)
{
    SendMouse(window, QEvent::MouseButtonPress, local, button, button);
}

void MoveTo(QWidget* window, QPoint local, Qt::MouseButtons buttons)
{
    // A move is caused by no button; the held ones tell a drag from a hover.
    SendMouse(window, QEvent::MouseMove, local, Qt::NoButton, buttons);
}

void ReleaseAt(QWidget* window, QPoint local, Qt::MouseButton button)
{
    // The released button no longer counts as held.
    SendMouse(window, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

UrlCatcher::UrlCatcher(std::initializer_list<const char*> schemes)
{
    for (const char* scheme : schemes) {
        m_schemes << QString::fromLatin1(scheme);
        // The handler is called by its name, so Open must stay a slot with that name and a QUrl
        // argument.
        QDesktopServices::setUrlHandler(m_schemes.last(), this, "Open");
    }
}

UrlCatcher::~UrlCatcher()
{
    // Later URLs of these schemes go to the desktop again.
    for (const QString& scheme : qAsConst(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::Open(const QUrl& url)
{
    urls << url;
}

ImageItem* ListItemNamed(QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i) {
        // The cast is unchecked, so the list may hold only ImageItem entries. With equal names the
        // first one wins.
        auto* item = static_cast<ImageItem*>(list->item(i));
        if (item->ListItemName() == name)
            return item;
    }
    return nullptr;
}

SplashHub::SplashHub() : m_firstWindow(pApp.m_bFirstWindowCreated)
{
    // Flag and delay are set before the splash is built, so that they hold from its constructor
    // on.
    pApp.m_bFirstWindowCreated = 1;
    QThreadDevicesLoad::SetStartDelay(0);
    splash = std::make_unique<QWaitClass>(nullptr);
}

SplashHub::~SplashHub()
{
    // Destroyed by hand first: as a member it would outlive this body and could still change the
    // flags reset below.
    splash.reset();
    pApp.m_pWaitDlg = nullptr;
    pApp.m_bFirstWindowCreated = m_firstWindow;
    pApp.m_bImagePageOpen = 0;
    pApp.m_bDriveChangePending = 0;
    pApp.m_bDriveListRefreshing = 0;
}
