#include "recovery/chrome/MainWindowFrame.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/QuickLook.h"
#include "recovery/widgets/CaptionDrag.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/LabServiceDialogs.h"
#include "recovery/widgets/WidgetImages.h"

#include <QApplication>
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
    m_bQuitting = true;
    close();
    QCoreApplication::exit(0);
}

void MainWindowFrame::OnClose()
{
    if (IsBusy())
        return;
    if (AppPlistFlag(QStringLiteral("LabConsultation")))
        LabConsultMessage();
    else
        Quit();
}

bool MainWindowFrame::AskCloseQuestion(const QString& question)
{
    ExtendedMessageDlg dialog(1, this);
    dialog.textEdit->clear();
    WriteHeadedMessage(dialog.textEdit, QString(), question);
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    return dialog.exec() == QDialog::Accepted && dialog.YesButton->isChecked();
}

bool MainWindowFrame::ConsultBeforeQuitting()
{
    if (!AppPlistFlag(QStringLiteral("LabConsultation")))
        return true;
    LabConsultDlg consultation(this);
    return consultation.exec() == QDialog::Accepted && consultation.CloseButton->isChecked();
}

void MainWindowFrame::LabConsultMessage()
{
    LabConsultDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted && dialog.CloseButton->isChecked())
        Quit();
}

void MainWindowFrame::OnLabServices()
{
    LabServiceDlg dialog(this);
    dialog.exec();
}
