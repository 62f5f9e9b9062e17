#include "tests/recovery/scan/ScanWindowSupport.h"

#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

void CloseCompletionDialogs()
{
    while (MsgInfoDlg* dialog = CompletionDialog())
        dialog->close();
    QApplication::processEvents();
}

void Shoot(const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("SCAN_SHOTS"));
    if (folder.isEmpty())
        return;
    const QStringList arguments{QStringLiteral("-window"), QStringLiteral("root"),
                                folder + QLatin1Char('/') + name + QStringLiteral(".png")};
    WaitFor([] { return false; }, 300);
    QProcess::execute(QStringLiteral("import"), arguments);
}

WindowPerson::WindowPerson()
{
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
    m_timer.start(10);
}

WindowPerson::~WindowPerson()
{
    QSavingMainWindow::SetChooser(nullptr);
}

void WindowPerson::Look()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || qobject_cast<MsgInfoDlg*>(dialog))
        return;
    if (auto* question = qobject_cast<ExtendedMessageDlg*>(dialog)) {
        question->YesButton->click();
    } else if (auto* notice = qobject_cast<MessageDlgBase*>(dialog)) {
        outcome = notice->textEdit->toPlainText().trimmed();
        notices << outcome;
        if (auto* small = qobject_cast<ExtendedSmallMessageDlg*>(dialog))
            small->OkButton->click();
        else
            dialog->accept();
    } else if (auto* saving = qobject_cast<QSavingMainWindow*>(dialog)) {
        const QString folder = destination;
        QSavingMainWindow::SetChooser([folder](QWidget*, const QString&) { return folder; });
        saving->BrowseButton->click();
        saving->StartRecoveryButton->click();
    } else {
        dialog->accept();
    }
}
