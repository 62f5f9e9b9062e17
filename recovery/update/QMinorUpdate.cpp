/*
 * Presents a found update and passes the user's answer on. The constructor reads the version from
 * the staged text file and writes it into the details box, so that file must be in the staging
 * folder before the dialog is made. Update creates a QDownloadApp, which takes over from there,
 * while Cancel and other ways of closing end in closeEvent, which deletes the staged file.
 */
#include "recovery/update/QMinorUpdate.h"

#include "platform/desktop/TextFit.h"
#include "recovery/update/QDownloadApp.h"
#include "recovery/update/UpdateRules.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/UrlOpener.h"
#include "recovery/widgets/CentreDialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

QMinorUpdate::QMinorUpdate(QWidget* parent)
    : FramelessDialog("QMinorUpdate", "", parent),
      label_2(new QLabel(m_pBackgroundFrame)),
      label(new QLabel(m_pBackgroundFrame)),
      textEdit(new QTextEdit(m_pBackgroundFrame)),
      WhatsNewBtn(new QPushButton(m_pBackgroundFrame)),
      UpdateButton(new QPushButton(m_pBackgroundFrame)),
      CancelButton(new QPushButton(m_pBackgroundFrame))
{
    setObjectName(QStringLiteral("ShowUpdateAvail"));
    label_2->setObjectName(QStringLiteral("label_2"));
    label->setObjectName(QStringLiteral("label"));
    textEdit->setObjectName(QStringLiteral("textEdit"));
    WhatsNewBtn->setObjectName(QStringLiteral("WhatsNewBtn"));
    UpdateButton->setObjectName(QStringLiteral("UpdateButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    textEdit->setReadOnly(true);
    textEdit->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    label->setWordWrap(true);
    DressWhiteText(label, 13);
    QFont bold(QStringLiteral("Helvetica Neue"), 13);
    bold.setBold(true);
    label->setFont(bold);
    QFont link(QStringLiteral("Helvetica Neue"), 12);
    link.setUnderline(true);
    WhatsNewBtn->setFont(link);
    WhatsNewBtn->setFlat(true);
    WhatsNewBtn->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = WhatsNewBtn->palette();
    linkPalette.setColor(QPalette::ButtonText, QColor(60, 154, 255));
    WhatsNewBtn->setPalette(linkPalette);
    DressDialogButton(UpdateButton);
    DressDialogButton(CancelButton);
    retranslateUi();
    ApplyFrame();
    connect(UpdateButton, &QPushButton::clicked, this, &QMinorUpdate::DownloadApp);
    connect(CancelButton, &QPushButton::clicked, this, &QMinorUpdate::CancelDownload);
    // The staged file is read for display here and not again afterwards, so its later removal
    // doesn't affect the text shown.
    ShowNewVersionDetails();
    ApplyLayouts();
    label->setText(EditionTitle("QMinorUpdate"));
    label_2->setPixmap(QPixmap(pApp.m_nEdition == 32
                                   ? QStringLiteral(":/images/Resources/img_VovirUdarorudSoftwareUpdate.png")
                                   : QStringLiteral(":/images/Resources/img_DovaRevezaziSoftwareUpdate.png")));
    // The picture is as large as the background frame, so it is lowered beneath the texts and
    // buttons.
    label_2->lower();
    UpdateButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_ActiveSmall.png")));
    CancelButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png")));
    WhatsNewBtn->setStyleSheet(QStringLiteral("QPushButton{border:none; color: rgb(60, 154, 255);}"));
    connect(WhatsNewBtn, &QPushButton::clicked, this, &QMinorUpdate::WhatNewInUpdate);
    MoveWindowCentre(this, 50);
}

// The eight rectangles follow the order of PlacedWidgets and must be changed together with it.
// French gets a wider "What's new" link, 180 instead of 161, as a starting width that PlaceExtras
// then fits to the text.
DialogGeometry QMinorUpdate::GeometryFor(LanguageType language) const
{
    const int whatsNew = language == LanguageFrench ? 180 : 161;
    return MakeGeometry(490, 384,
                        {{0, 0, 490, 30}, {0, 30, 490, 354}, {0, 0, 490, 355}, {150, 10, 321, 54},
                         {150, 70, 322, 137}, {145, 215, whatsNew, 24}, {266, 310, 103, 20}, {378, 310, 103, 20}});
}

QList<QWidget*> QMinorUpdate::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, label_2, label, textEdit, WhatsNewBtn, UpdateButton, CancelButton};
}

void QMinorUpdate::PlaceExtras()
{
    // The link is read whole: it grows to its text.
    FitWidthToText(WhatsNewBtn);
}

void QMinorUpdate::retranslateUi()
{
    setWindowTitle(Translated("Software Update"));
    WhatsNewBtn->setText(Translated("What's new in this version ?"));
    UpdateButton->setText(Translated("Update"));
    CancelButton->setText(Translated("Cancel"));
}

QString QMinorUpdate::StagedVersionPath() const
{
    return UpdateStagingPath() + QLatin1Char('/') + VersionFileName();
}

// Takes only the first line of the staged text, without surrounding blanks: a file holding "7.2"
// and then a line of notes gives "7.2". A missing, unreadable or empty file gives an empty string,
// and the details then end after the product name.
QString QMinorUpdate::GetVersion()
{
    m_strVersionFileName = VersionFileName();
    QFile file(StagedVersionPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.atEnd())
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}

void QMinorUpdate::ShowNewVersionDetails()
{
    const QString prefix = pApp.m_nEdition == 32 ? Translated("Update: Zuderaz Photo Recovery ")
                                                 : Translated("Update: Zuderaz Data Recovery ");
    textEdit->append(Translated("New version details: ") + QLatin1Char('\n') + prefix + GetVersion() + QLatin1Char('\n'));
}

// Goes through close() and not hide(), so that closeEvent removes the staged version text.
void QMinorUpdate::CancelDownload()
{
    close();
}

void QMinorUpdate::closeEvent(QCloseEvent* event)
{
    // After an accepted offer the file is already gone, as QDownloadApp removes it when it starts;
    // removing it again merely fails without effect.
    QFile::remove(StagedVersionPath());
    FramelessDialog::closeEvent(event);
}

// Creating the QDownloadApp already starts the download; show() only makes it visible. The new
// dialog is a child of this one, so this one is hidden, not destroyed, and has to live as long as
// the download does.
void QMinorUpdate::DownloadApp()
{
    auto* download = new QDownloadApp(this);
    hide();
    download->show();
}

// The language code is part of the key, so each interface language can have its own page: with the
// code "fr" the address is looked up under WhatsNewLink_fr.
void QMinorUpdate::WhatNewInUpdate()
{
    // The desktop's handler opens the page; no browser name reaches a command.
    OpenLinkText(AppPlistText(QStringLiteral("WhatsNewLink_") + LanguageCode(InterfaceLanguage())));
}
