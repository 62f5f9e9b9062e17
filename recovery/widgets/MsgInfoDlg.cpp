#include "recovery/widgets/MsgInfoDlg.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

MsgInfoDlg::MsgInfoDlg(QWidget* parent)
    : FramelessDialog("MsgDlg", "", parent),
      ImageLabel(new QLabel(m_pBackgroundFrame)),
      ScanCompleteLabel(new QLabel(m_pBackgroundFrame)),
      DataFoundLabel(new QLabel(m_pBackgroundFrame)),
      CloseButton(new QPushButton(m_pBackgroundFrame)),
      BulbLabel(new QLabel(m_pBackgroundFrame)),
      DeepScanInfoLabel(new QLabel(m_pBackgroundFrame))
{
    setAutoFillBackground(true);
    ImageLabel->setObjectName(QStringLiteral("ImageLabel"));
    ImageLabel->setFixedSize(71, 71);
    ImageLabel->setAlignment(Qt::AlignCenter);
    ScanCompleteLabel->setObjectName(QStringLiteral("ScanCompleteLabel"));
    DressWhiteText(ScanCompleteLabel, 28);
    DataFoundLabel->setObjectName(QStringLiteral("DataFoundLabel"));
    DressWhiteText(DataFoundLabel, 14);
    DataFoundLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DataFoundLabel->setWordWrap(true);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    DressDialogButton(CloseButton, 14);
    CloseButton->setFocusPolicy(Qt::StrongFocus);
    BulbLabel->setObjectName(QStringLiteral("BulbLabel"));
    BulbLabel->setAlignment(Qt::AlignCenter);
    DeepScanInfoLabel->setObjectName(QStringLiteral("DeepScanInfoLabel"));
    DressWhiteText(DeepScanInfoLabel, 13, true);
    DeepScanInfoLabel->setWordWrap(true);
    BulbLabel->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Bulb.png")));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    retranslateUi();
    ApplyFrame();
    ImageLabel->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_ScanDone.png")));
    CloseButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_DeepScanBlank.png")));
    ApplyLayouts();
}

DialogGeometry MsgInfoDlg::GeometryFor(LanguageType) const
{
    return MakeGeometry(558, 241, {{0, 30, 558, 213}, {52, 150, 33, 49}, {228, 106, 105, 32},
                                   {108, 64, 435, 44}, {90, 160, 451, 37}, {30, 20, 71, 71},
                                   {108, 26, 437, 32}, {0, 0, 558, 30}});
}

QList<QWidget*> MsgInfoDlg::PlacedWidgets() const
{
    return {m_pBackgroundFrame, BulbLabel, CloseButton, DataFoundLabel, DeepScanInfoLabel,
            ImageLabel, ScanCompleteLabel, m_pTitleLabel};
}

void MsgInfoDlg::retranslateUi()
{
    setWindowTitle(Translated("Zuderaz Data Recovery"));
    ScanCompleteLabel->setText(QStringLiteral("<p align=\"justify\"><span style=\"font-size:20pt; color:#ffffff;\">%1</span></p>")
                                   .arg(Translated("Scanning Completed Successfully!").toHtmlEscaped()));
    CloseButton->setText(Translated("OK"));
}
