#pragma once

#include "recovery/core/GlobalApp.h"

#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>

#include <functional>
#include <memory>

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
