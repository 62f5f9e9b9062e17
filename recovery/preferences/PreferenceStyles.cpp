/*
 * Gives the preferences pages their shared colours, check box pictures and text markup, and
 * answers whether running work holds the lists that the preferences would replace. The functions
 * keep no state of their own; the busy answer is read from pApp at each call.
 */
#include "recovery/preferences/PreferenceStyles.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/WidgetImages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

QString CheckIndicatorStyle(const char* widgetClass)
{
    return QStringLiteral("%1::indicator:checked {image: url(:/images/Resources/img_SelectCheckBox.png);}"
                          "%1::indicator:unchecked {image: url(:/images/Resources/img_UnSelectCheckBox.png);}"
                          "%1::indicator:indeterminate {image: url(:/images/Resources/img_PartiallyCheckBox.png);}")
        .arg(QLatin1String(widgetClass));
}

void FillPageBackground(QWidget* page)
{
    // Without auto fill a child widget would not paint its Window colour.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(96, 96, 109));
        palette.setColor(group, QPalette::Window, QColor(96, 96, 109));
    }
    page->setPalette(palette);
}

// The text is escaped and put in last, so neither markup nor a percent sign in it is interpreted.
QString WhiteParagraph(const QString& text, int points)
{
    return QStringLiteral("<html><body><p align=\"justify\"><span style=\"font-family:'Helvetica Neue'; "
                          "font-size:%1pt; color:#ffffff;\">%2</span></p></body></html>")
        .arg(points)
        .arg(text.toHtmlEscaped());
}

void MakeSeparator(QWidget* widget)
{
    InitWidgetImages();
    // A widget that is no QLabel is left without a picture.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setPixmap(QPixmap(QStringLiteral(":/images/Preferences/img_Line.png")));
        label->setScaledContents(true);
    }
}

bool ScanListsInUse()
{
    return pApp.m_bDeepSearchRunning || pApp.m_bThreadBusy;
}

void ShowListsInUseMessage()
{
    // Looked up in the translation context of the preferences window, so the text must be kept
    // there.
    pApp.ShowMessage(2, QCoreApplication::translate("QPreferencesMainWindow",
                                                    "Please wait until the running scan or saving has finished."),
                     1);
}
