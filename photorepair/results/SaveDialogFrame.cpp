/*
 * Gives the saving dialogs their common look and lets a press inside the drag area move the
 * window. The state of a drag passes from press through move to release in m_drag. Subclasses
 * supply the texts and the layout through two virtual hooks, which a language change runs again.
 */
#include "photorepair/results/SaveDialogFrame.h"

#include "photorepair/dialogs/PhotoImages.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QEvent>
#include <QLabel>

RepairLanguageFlags PhotoLanguage(const ZuderazTalwickApp& app)
{
    RepairLanguageFlags flags;
    flags.bEnLocale = app.bEnLocale;
    flags.bGermanLocale = app.bGermanLocale;
    flags.bFrenchLocale = app.bFrenchLocale;
    flags.bItalian = app.bItalian;
    flags.bSpanish = app.bSpanish;
    flags.bChinese = app.bChinese;
    flags.bJapanese = app.bJapanese;
    return flags;
}

SaveDialogFrame::SaveDialogFrame(QWidget* parent, ZuderazTalwickApp& app, const QRect& dragArea)
    : QDialog(parent), m_app(app), m_dragArea(dragArea)
{
    // The hooks are still pure virtual during this constructor, so a subclass calls them from its
    // own, once its labels exist.
    InitPhotoImages();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("background-color:white;"));
}

void SaveDialogFrame::StyleCaption(QLabel* caption)
{
    caption->setFont(RepairDialogStyle::DialogFont());
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("border-image:url(:/res/smallStrips.png);"));
}

QString SaveDialogFrame::ButtonStyle()
{
    return QStringLiteral("QPushButton:enabled {border-image: url(:/res/all Small-2.png);}");
}

void SaveDialogFrame::mousePressEvent(QMouseEvent* event)
{
    RepairDialogStyle::PressInStrip(this, event, m_dragArea, &m_drag);
}

void SaveDialogFrame::mouseMoveEvent(QMouseEvent* event)
{
    RepairDialogStyle::MoveWhileDragging(this, event, m_drag);
}

void SaveDialogFrame::mouseReleaseEvent(QMouseEvent*)
{
    RepairDialogStyle::ReleaseStrip(&m_drag);
}

void SaveDialogFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Texts go first because SavingFinishDlg measures the new wording to choose its height.
        SetTexts();
        SetFixedSizeWidget();
    }
    QDialog::changeEvent(event);
}
