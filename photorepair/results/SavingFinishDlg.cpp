#include "photorepair/results/SavingFinishDlg.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

SavingFinishDlg::SavingFinishDlg(QWidget* parent, ZuderazTalwickApp& app, QString path, QString damageNotes)
    : SaveDialogFrame(parent, app, QRect(QPoint(0, 0), QPoint(380, 26)))
    , m_path(std::move(path))
    , m_damageNotes(std::move(damageNotes))
{
    setObjectName(QStringLiteral("SavingFinishDlg"));
    label_4 = new QLabel(this);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    ViewSavedFiles = new QPushButton(this);
    ViewSavedFiles->setObjectName(QStringLiteral("ViewSavedFiles"));
    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    OkButton = new QPushButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    SetFixedSizeWidget();
    label_2->setStyleSheet(QStringLiteral("border-image:url(:/res/logo_small.png);"));
    StyleCaption(label_4);
    label->setWordWrap(true);
    // File names are shown as they are, whatever characters they hold.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(QFont(QStringLiteral("Lucida Grande"), 14));
    label_3->setWordWrap(true);
    label_3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_3->setFont(QFont(QStringLiteral("Lucida Grande"), 12));
    QFont link(QStringLiteral("Lucida Grande"), 12);
    link.setUnderline(true);
    ViewSavedFiles->setFont(link);
    QPalette palette = ViewSavedFiles->palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(20, 41, 255));
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(20, 41, 255));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(106, 104, 100));
    ViewSavedFiles->setPalette(palette);
    ViewSavedFiles->setFlat(true);
    ViewSavedFiles->setStyleSheet(QStringLiteral("background:transparent"));
    OkButton->setStyleSheet(ButtonStyle());
    OkButton->setFont(RepairDialogStyle::DialogFont());
    SetTexts();
    // The texts decide the height.
    SetFixedSizeWidget();
    connect(ViewSavedFiles, &QPushButton::clicked, this, &SavingFinishDlg::ShowDestPath);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

std::function<bool(const QUrl&)>& SavingFinishDlg::FolderOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

void SavingFinishDlg::SetTexts()
{
    setWindowTitle(tr("Saving Complete"));
    label_4->setText(tr("Saving Complete"));
    QString text = tr("Image(s) saved successfully.");
    if (!m_damageNotes.isEmpty())
        text += '\n' + m_damageNotes;
    label->setText(text);
    ViewSavedFiles->setText(tr("Click here"));
    label_3->setText(tr("to open containing folder."));
    OkButton->setText(tr("OK"));
}

void SavingFinishDlg::SetFixedSizeWidget()
{
    // The sentence takes 40 pixels; the names of photos still damaged push
    // the rest down as far as they need.
    const int extra = label->text().isEmpty() ? 0 : qMax(0, label->heightForWidth(260) - 40);
    // Where the font is wider than the one the layout was drawn for, the
    // words after the link take a second line, and the button moves down.
    const int linkText = qMax(24, label_3->heightForWidth(190));
    const int more = linkText - 24;
    setFixedSize(380, 180 + extra + more);
    label_4->setGeometry(0, 0, 380, 27);
    label_2->setGeometry(20, 45, 66, 66);
    label->setGeometry(105, 45, 260, 40 + extra);
    ViewSavedFiles->setGeometry(100, 90 + extra, 80, 24);
    label_3->setGeometry(182, more == 0 ? 90 + extra : 94 + extra, 190, linkText);
    OkButton->setGeometry(270, 140 + extra + more, 90, 26);
}

// The folder opens through the desktop's handler for local files; no script
// and no shell are involved.
void SavingFinishDlg::ShowDestPath()
{
    FolderOpener()(QUrl::fromLocalFile(m_path));
}
