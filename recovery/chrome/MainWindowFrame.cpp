/*
 * Gives the program's pages their common window behaviour: stored geometry, dragging by the
 * caption, minimizing and maximizing, and the decision whether a close may go ahead. Close
 * requests meet in closeEvent, which either refuses or ends the event loop; Quit passes through it
 * with m_bQuitting set to skip the questions. The mouse handlers share m_ptDragOffset, filled on
 * press and used on move.
 */
#include "recovery/chrome/MainWindowFrame.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/QuickLook.h"
#include "recovery/widgets/CaptionDrag.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/LabServiceDialogs.h"
#include "recovery/widgets/WidgetImages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>

QString GeometryStoreName()
{
    if (pApp.m_nEdition == 32)
        return QStringLiteral("VovirUdarorudGeometrySettings");
    if (pApp.m_nEdition == 16)
        return QStringLiteral("DovaRevezaziGeometrySettings");
    return QString();
}

void SaveWindowGeometry(const QMainWindow* window)
{
    QSettings store(QStringLiteral("Zuderaz"), GeometryStoreName());
    store.setValue(QStringLiteral("geometry"), window->saveGeometry());
    store.setValue(QStringLiteral("state"), window->saveState(0));
}

void RestoreWindowGeometry(QWidget* window)
{
    QSettings store(QStringLiteral("Zuderaz"), GeometryStoreName());
    // With nothing stored yet the byte array is empty; restoreGeometry then fails and leaves the
    // window as it was.
    window->restoreGeometry(store.value(QStringLiteral("geometry")).toByteArray());
}

MainWindowFrame::MainWindowFrame(PageKind kind, QWidget* parent) : QMainWindow(parent), m_kind(kind)
{
    InitWidgetImages();
    AllowMinimizeForFramelessWindow(this);
    setWindowTitle(pApp.m_strProductTitle);
}

void MainWindowFrame::MoveCenter()
{
    const QRect desktop = QApplication::desktop()->geometry();
    // Centred, then raised by 25 pixels: a 1000 x 700 window on a 1920 x 1080 desktop goes to x
    // 460, y 165.
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2 - 25);
}

void MainWindowFrame::mousePressEvent(QMouseEvent* event)
{
    CaptionDrag::Press(this, event, kCaption, &m_ptDragOffset);
    QWidget::mousePressEvent(event);
}

void MainWindowFrame::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    CaptionDrag::Move(this, event, m_ptDragOffset);
}

void MainWindowFrame::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    CaptionDrag::Release();
}

void MainWindowFrame::resizeEvent(QResizeEvent*)
{
    // Stored at each resize, so closeEvent has no geometry to save.
    SaveWindowGeometry(this);
}

void MainWindowFrame::OnMinimized()
{
    showMinimized();
}

void MainWindowFrame::OnMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindowFrame::Quit()
{
    // close() runs closeEvent before it returns, so the flag is seen there and can be cleared
    // straight after.
    m_bQuitting = true;
    close();
    // Decided for this close only: the window shown again asks anew.
    m_bQuitting = false;
    QCoreApplication::exit(0);
}

void MainWindowFrame::closeEvent(QCloseEvent* event)
{
    // Every close of a page is decided here, the close button's as the window
    // manager's (Alt+F4): refused while the page is busy, then the laboratory
    // offer where the property list asks for it. A close let through any other
    // way would hide the page and leave the program running without a window.
    if (m_bQuitting) {
        // No exit here: Quit, which set the flag, calls it after close() returns.
        event->accept();
        return;
    }
    // The order matters: a busy page refuses at once, without showing the laboratory offer.
    if (IsBusy() || !ConsultBeforeQuitting()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}

void MainWindowFrame::OnClose()
{
    close();
}

bool MainWindowFrame::AskCloseQuestion(const QString& question)
{
    ExtendedMessageDlg dialog(1, this);
    dialog.textEdit->clear();
    WriteHeadedMessage(dialog.textEdit, QString(), question);
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    // Acceptance alone is not enough, the Yes button must also be the checked one; dismissing the
    // dialog counts as no.
    return dialog.exec() == QDialog::Accepted && dialog.YesButton->isChecked();
}

bool MainWindowFrame::ConsultBeforeQuitting()
{
    // Without the flag in the property list the close goes ahead unasked.
    if (!AppPlistFlag(QStringLiteral("LabConsultation")))
        return true;
    LabConsultDlg consultation(this);
    // True lets the window close. Leaving the dialog in another way than by its CloseButton keeps
    // the page open.
    return consultation.exec() == QDialog::Accepted && consultation.CloseButton->isChecked();
}

void MainWindowFrame::OnLabServices()
{
    LabServiceDlg dialog(this);
    dialog.exec();
}
