/*
 * Builds a scan summary dialog whose title and button text are its own, while the caller writes
 * DataFoundLabel and DeepScanInfoLabel. After that the caller runs FitToTexts(), which first
 * widens the dialog for the title and then makes room for the two wrapped texts, one after the
 * other. When the screen has too little height left, ScrollLabel() moves the text into a scroll
 * area instead. The starting geometry is the same in every language, so differences in text length
 * are met by this fitting.
 */
#include "recovery/widgets/MsgInfoDlg.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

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
    // The rectangles follow the order of PlacedWidgets(), which here begins with the background
    // and ends with the title strip.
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
    // The span's 20 points override the 28 points of the label's own font, so the title's size is
    // changed here.
    ScanCompleteLabel->setText(QStringLiteral("<p align=\"justify\"><span style=\"font-size:20pt; color:#ffffff;\">%1</span></p>")
                                   .arg(Translated("Scanning Completed Successfully!").toHtmlEscaped()));
    CloseButton->setText(Translated("OK"));
}

void MsgInfoDlg::FitToTexts()
{
    // Width comes first because the line breaks, and so the heights below, depend on it. If the
    // title needs 500 pixels and has 437, everything listed widens by 63, the dialog goes from 558
    // to 621, and OK moves 31 to the right to stay centred.
    const int wider = TextFitWidth(ScanCompleteLabel) - ScanCompleteLabel->width();
    if (wider > 0) {
        setFixedWidth(width() + wider);
        for (QWidget* widget : {static_cast<QWidget*>(m_pBackgroundFrame), static_cast<QWidget*>(m_pTitleLabel),
                                static_cast<QWidget*>(ScanCompleteLabel), static_cast<QWidget*>(DataFoundLabel),
                                static_cast<QWidget*>(DeepScanInfoLabel)})
            widget->resize(widget->width() + wider, widget->height());
        CloseButton->move(CloseButton->x() + wider / 2, CloseButton->y());
    }
    // A label that needs more lines pushes what lies below it down, as far as
    // the screen has room; beyond that its text scrolls.
    for (QLabel* label : {DataFoundLabel, DeepScanInfoLabel}) {
        const int needed = label->heightForWidth(label->width());
        const int taller = needed - label->height();
        if (taller <= 0)
            continue;
        QList<QWidget*> below;
        int top = height();
        // Collects what stands lower than the label and the highest y among it. For the summary at
        // y 64 that is all three with a top of 106; for the advice at 160 it is none, as OK and
        // the bulb start higher.
        for (QWidget* widget : {static_cast<QWidget*>(CloseButton), static_cast<QWidget*>(BulbLabel),
                                static_cast<QWidget*>(DeepScanInfoLabel)}) {
            if (widget != label && widget->y() > label->y()) {
                below << widget;
                top = qMin(top, widget->y());
            }
        }
        // The last one takes room from the dialog's foot.
        const int wanted = below.isEmpty() ? taller : label->y() + needed - top;
        // The summary leaves the advice below it the room that one needs.
        const int advice = label == DataFoundLabel && !DeepScanInfoLabel->text().isEmpty()
                               ? qMax(0, DeepScanInfoLabel->heightForWidth(DeepScanInfoLabel->width())
                                             - DeepScanInfoLabel->height())
                               : 0;
        const int down = qMin(wanted, qMax(0, RoomToGrow() - advice));
        // What the push lacks is taken off the label, so it ends where the next widget begins.
        // With 18 wanted and 10 available, 52 of the 60 pixels are shown: 64 + 52 = 116 = 106 +
        // 10.
        const int shown = needed - qMax(0, wanted - down);
        if (shown < needed)
            ScrollLabel(label, shown);
        else
            label->resize(label->width(), needed);
        // With no room at all the label has already been given its scroll area or new height, and
        // nothing else has to move.
        if (down <= 0)
            continue;
        for (QWidget* widget : qAsConst(below))
            widget->move(widget->x(), widget->y() + down);
        // The dialog and its body grow by the same amount as the widgets moved, which keeps the
        // margin at the foot.
        setFixedHeight(height() + down);
        m_pBackgroundFrame->resize(m_pBackgroundFrame->width(), m_pBackgroundFrame->height() + down);
    }
}

void MsgInfoDlg::ScrollLabel(QLabel* label, int height)
{
    auto* scroll = new QScrollArea(m_pBackgroundFrame);
    scroll->setObjectName(label->objectName() + QStringLiteral("Scroll"));
    // The label's place is copied before setWidget(), which makes the label a child of the scroll
    // area and its coordinates relative to that.
    scroll->setGeometry(label->x(), label->y(), label->width(), height);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The label follows the viewport's width and wraps again when the vertical bar takes some of
    // it, so no horizontal bar is needed.
    scroll->setWidgetResizable(true);
    // The dialog's own colour shows through, behind the label's white text.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyleSheet(pApp.m_strScrollBarStyle);
    label->setAutoFillBackground(false);
    scroll->setWidget(label);
    // A child added to a window that is already on screen stays hidden until it is shown.
    scroll->show();
}
