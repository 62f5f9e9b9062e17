#include "platform/PlistFormat.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include "recovery/core/StartUp.h"
#include "recovery/core/SettingsStores.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>

void SetLanguage(LanguageType language)
{
    SetLanguageFlags(language);
}

WidgetTestState::WidgetTestState() : m_edition(pApp.m_nEdition)
{
    unsigned char* bytes[6] = {&pApp.m_bGerman, &pApp.m_bFrench, &pApp.m_bItalian,
                               &pApp.m_bSpanish, &pApp.m_bJapanese, &pApp.m_bChinese};
    for (int i = 0; i < 6; ++i)
        m_languages[i] = *bytes[i];
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(PlistFormat(), QSettings::UserScope, m_dir.path());
    SetLanguage(LanguageEnglish);
}

WidgetTestState::~WidgetTestState()
{
    pApp.m_nEdition = m_edition;
    unsigned char* bytes[6] = {&pApp.m_bGerman, &pApp.m_bFrench, &pApp.m_bItalian,
                               &pApp.m_bSpanish, &pApp.m_bJapanese, &pApp.m_bChinese};
    for (int i = 0; i < 6; ++i)
        *bytes[i] = m_languages[i];
}

void AnswerNextModal(std::function<void(QDialog*)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return AnswerNextModal(answer);
        answer(dialog);
    });
}

namespace {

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
    SendMouse(window, QEvent::MouseMove, local, Qt::NoButton, buttons);
}

void ReleaseAt(QWidget* window, QPoint local, Qt::MouseButton button)
{
    SendMouse(window, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

UrlCatcher::UrlCatcher(std::initializer_list<const char*> schemes)
{
    for (const char* scheme : schemes) {
        m_schemes << QString::fromLatin1(scheme);
        QDesktopServices::setUrlHandler(m_schemes.last(), this, "Open");
    }
}

UrlCatcher::~UrlCatcher()
{
    for (const QString& scheme : qAsConst(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::Open(const QUrl& url)
{
    urls << url;
}
