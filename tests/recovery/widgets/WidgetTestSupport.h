#pragma once

#include "recovery/core/GlobalApp.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class ImageItem;
class QWaitClass;
class QDialog;
class QListWidget;
class QWidget;

// Sets the language bytes of pApp for one language (English clears them all).
void SetLanguage(LanguageType language);

// Keeps pApp's edition and language bytes and the settings stores of a test
// apart from the machine's, and puts them back afterwards.
class WidgetTestState
{
public:
    WidgetTestState();
    ~WidgetTestState();
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    unsigned char m_edition;
    unsigned char m_languages[6];
};

// The start-up splash as the hub of the automatic drive-list refresh, without
// the page it would open first; the refresh flags cleared afterwards.
class SplashHub
{
public:
    SplashHub();
    ~SplashHub();
    std::unique_ptr<QWaitClass> splash;

private:
    unsigned char m_firstWindow;
};

// The program's own catalogue of one language installed and its language
// bytes set, as the language menu leaves them; English again afterwards.
class CatalogueLanguage
{
public:
    explicit CatalogueLanguage(LanguageType language);
    ~CatalogueLanguage();
    CatalogueLanguage(const CatalogueLanguage&) = delete;
    CatalogueLanguage& operator=(const CatalogueLanguage&) = delete;

private:
    QTranslator m_translator;
};

// Whether `widget` shows its one-line `text` whole: as wide as the text at its font.
bool ShowsWhole(const QWidget* widget, const QString& text);

// Whether `dialog` is a busy dialog, which only its owner closes.
bool IsBusyDialog(const QDialog* dialog);
// Runs `answer` on the next modal dialog once it is shown, passing over busy
// dialogs.
void AnswerNextModal(std::function<void(QDialog*)> answer);
// The same for the first visible modal dialog `wanted` accepts; others (a
// busy dialog still up, say) are passed over.
void AnswerNextModalWhere(std::function<bool(QDialog*)> wanted, std::function<void(QDialog*)> answer);

// Closes every modal dialog the moment it is up and keeps its class name,
// for as long as it lives.
class DialogCatcher
{
public:
    DialogCatcher();
    QStringList m_shown;

private:
    QTimer m_timer;
};

// Answers the modal dialogs shown while it lives in turn, one answer each
// (busy dialogs passed over); any dialog after the last answer is closed
// unanswered and its class name kept. Gone with its scope, so that an answer
// meant for a dialog that never came answers nothing later.
class DialogAnswers
{
public:
    explicit DialogAnswers(std::vector<std::function<void(QDialog*)>> answers);
    QStringList m_unexpected;

private:
    QTimer m_timer;
    std::vector<std::function<void(QDialog*)>> m_answers;
    size_t m_next = 0;
    QPointer<QDialog> m_last;
};

// The texts of every message shown while it lives; each is closed as a
// person who keeps nothing closes it: a question answered No where it offers
// No (keep the scan, save the lost volumes), a notice dismissed. The file
// dialogs, the busy dialogs and the scan's end notice are left to whoever
// waits for them.
struct ShownMessages
{
    explicit ShownMessages(int intervalMs = 50);
    QString Joined() const { return shown.join(QStringLiteral(" | ")); }
    QTimer timer;
    QStringList shown;
};

// Runs `act` from the application's own event loop, as a click or the
// window manager's close runs; true when it ended that loop as the end of
// the program does (QCoreApplication::exit(0)). The loop is the
// application's, so that no ending is left pending for a later loop.
bool EndsTheProgram(const std::function<void()>& act);
// The window manager's close of a shown window (its title-bar close or
// WM_DELETE_WINDOW): a close event sent to the native window.
void WindowManagerClose(QWidget* window);

// The item of a thumbnail or list view that shows `name`; null when none.
ImageItem* ListItemNamed(QListWidget* list, const QString& name);

// A left-button press, move and release at window coordinates.
void PressAt(QWidget* window, QPoint local, Qt::MouseButton button = Qt::LeftButton);
void MoveTo(QWidget* window, QPoint local, Qt::MouseButtons buttons);
void ReleaseAt(QWidget* window, QPoint local, Qt::MouseButton button = Qt::LeftButton);

// Records the URLs handed to the desktop services for a scheme.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(std::initializer_list<const char*> schemes);
    ~UrlCatcher() override;
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url);

private:
    QStringList m_schemes;
};
