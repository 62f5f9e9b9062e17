/*
 * Answers the saving dialogs as a user would, by polling. Watch arms one timer shot; Look then
 * examines the active modal window, answers it according to its type and arms the next shot. A
 * plain message ends the polling: its text is kept and `finished` is set.
 */
#include "SavingPerson.h"

#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QFileExistDlg.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "platform/desktop/WhenExposed.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

void Shoot(const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("SAVING_SHOTS"));
    // Without SAVING_SHOTS there is neither a picture nor the wait before it.
    if (folder.isEmpty())
        return;
    QTest::qWait(300);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 folder + QLatin1Char('/') + name + QStringLiteral(".png")});
}

Person::~Person()
{
    // The chooser set in Look captures `this`, so it must not outlive the person.
    QSavingMainWindow::SetChooser(nullptr);
}

void Person::Watch()
{
    // The timer fires once, so a Look that does not call Watch ends the polling. A pending shot is
    // dropped if `looks` is destroyed first.
    QTimer::singleShot(20, &looks, [this] { Look(); });
}

void Person::Look()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A dialog can be the active modal window before it is shown; it is looked at again 20 ms
    // later. With no modal window at all, the casts below give null and Look just arms again.
    if (modal && !OnScreen(modal)) {
        Watch();
        return;
    }
    if (auto* dialog = qobject_cast<QSavingMainWindow*>(modal); dialog && ownFolderDialog) {
        // The program's own folder dialog, answered in its turn.
        QSavingMainWindow::SetChooser(nullptr);
        chosen = dialog->DestinationLineEdit->text();
        // Armed before the click, because Browse may open a modal dialog whose own event loop
        // holds mouseClick until it closes; the next Look has to run inside that loop. An empty
        // folder line leads to Browse, and a later look that finds it filled presses Start.
        Watch();
        QTest::mouseClick(dialog->DestinationLineEdit->text().isEmpty() ? dialog->BrowseButton
                                                                        : dialog->StartRecoveryButton,
                          Qt::LeftButton);
        return;
    } else if (auto* folders = qobject_cast<QFileDialog*>(modal)) {
        folders->setDirectory(destination);
        // Called by name because QFileDialog::accept is protected.
        QMetaObject::invokeMethod(folders, "accept");
    } else if (auto* dialog = qobject_cast<QSavingMainWindow*>(modal)) {
        // The chooser hands back `destination` for the Browse click, in place of a folder dialog.
        QSavingMainWindow::SetChooser([this](QWidget*, const QString&) { return destination; });
        QTest::mouseClick(dialog->BrowseButton, Qt::LeftButton);
        Shoot(QStringLiteral("destination-dialog"));
        QTest::mouseClick(dialog->StartRecoveryButton, Qt::LeftButton);
    } else if (auto* clash = qobject_cast<QFileExistDlg*>(modal)) {
        ++clashes;
        Shoot(QStringLiteral("file-exists-dialog"));
        QTest::mouseClick(renameAll ? clash->RenAllBtn : clash->SkipBtn, Qt::LeftButton);
    } else if (auto* progress = qobject_cast<QSavingProgress*>(modal); progress && onProgress && !stopped) {
        // Asked at each look until its result sets `stopped`; after that the progress window is
        // left alone and the branch below may answer Yes, once.
        stopped = onProgress(progress);
    } else if (auto* question = qobject_cast<ExtendedMessageDlg*>(modal); question && stopped && !stopAnswered) {
        stopAnswered = true;
        QTest::mouseClick(question->YesButton, Qt::LeftButton);
    } else if (auto* abort = qobject_cast<QAbortSaving*>(modal); abort && abortAnswer) {
        abortAnswer(abort);
    } else if (auto* message = qobject_cast<MessageDlgBase*>(modal)) {
        // Returns without Watch, so a further save needs a new Watch call.
        messages << message->textEdit->toPlainText();
        message->accept();
        finished = true;
        return;
    }
    Watch();
}
