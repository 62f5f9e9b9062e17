/*
 * Builds a drive tile and turns clicks on its two buttons into signals that carry the tile's id.
 * The picture button reports the pointer entering and leaving, and the tile connects those signals
 * to its own slots. OnInit has to run before ConnectSignals, which needs the buttons to exist.
 * Until SetCustomDriveID is called, the id sent is empty.
 */
#include "recovery/widgets/DriveTile.h"

#include "recovery/widgets/WidgetImages.h"

#include <QGridLayout>
#include <QLineEdit>

CustomDriveButton::CustomDriveButton(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton:pressed{border:none;}"));
    setIconSize(QSize(12, 12));
}

// The base class handles the event first, so the button's own hover handling is done when
// listeners hear of it.
void CustomDriveButton::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    emit MouseEnter();
}

void CustomDriveButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    emit MouseLeave();
}

CustomDriveWidget::CustomDriveWidget(QWidget* parent) : QWidget(parent)
{
    InitWidgetImages();
    OnInit();
    ConnectSignals();
}

void CustomDriveWidget::OnInit()
{
    // The children are made without a parent; adding them to the grid installed on this tile makes
    // the tile their owner.
    m_pDriveButton = new CustomDriveButton;
    m_pDriveButton->setObjectName(QStringLiteral("DriveButton"));
    m_pDriveButton->setFlat(true);
    m_pDriveButton->setFixedSize(147, 147);

    m_pInfoButton = new QPushButton;
    m_pInfoButton->setObjectName(QStringLiteral("InfoButton"));
    m_pInfoButton->setFlat(true);
    m_pInfoButton->setFixedSize(23, 23);
    m_pInfoButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:/images/Resources/img_DriveInfo.png)}"
        "QPushButton::Hover{border-image: url(:/images/Resources/img_DriveInfo.png)}"
        "QPushButton::pressed{border-image: url(:/images/Resources/img_DriveInfo.png)}"
        "QPushButton::checked{border-image: url(:/images/Resources/img_DriveInfo.png)}"));

    m_pNameBox = new QLineEdit;
    m_pNameBox->setObjectName(QStringLiteral("NameBox"));
    m_pNameBox->setReadOnly(true);
    m_pNameBox->setFont(QFont(QStringLiteral("Helvetica Neue"), 14));
    m_pNameBox->setFixedHeight(24);
    m_pNameBox->setAlignment(Qt::AlignCenter);
    m_pNameBox->setStyleSheet(QStringLiteral(
        "QLineEdit {background: rgb(96, 96, 109); selection-background-color: rgb(255, 255, 255); "
        "border-radius: 10px;color: #FFFFFF;}"));
    // The box only displays the name: disabled, it takes neither focus nor clicks.
    m_pNameBox->setEnabled(false);
    QPalette palette = m_pNameBox->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    m_pNameBox->setPalette(palette);

    // Both heights are fixed above, so height() already gives the final values, 23 and 24, before
    // the tile is shown.
    const int info = m_pInfoButton->height();
    const int name = m_pNameBox->height();
    // The fixed height is 147 + 2 * (23 + 24) + 12 = 253. The rows below fill it exactly: 53 + 147
    // + 3 + 24 + 3 + 23 = 253. Change one of these sizes and the other sum has to follow.
    setFixedHeight(m_pDriveButton->height() + 2 * (info + name) + 12);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setRowMinimumHeight(0, (name - 1) + (info - 1) + 8);
    grid->addWidget(m_pDriveButton, 1, 0, Qt::AlignCenter);
    grid->setRowMinimumHeight(2, 3);
    grid->addWidget(m_pNameBox, 3, 0, Qt::AlignCenter);
    grid->setRowMinimumHeight(4, 3);
    grid->addWidget(m_pInfoButton, 5, 0, Qt::AlignCenter);
    // A hidden widget takes no room in a grid, so this minimum reserves the row and the tile does
    // not shift when the information button appears.
    grid->setRowMinimumHeight(5, info);
    for (int row = 0; row < 6; ++row)
        grid->setRowStretch(row, 0);
    // An explicit hide() outlasts showing the tile; the button appears only when it is shown
    // itself.
    m_pInfoButton->hide();
}

void CustomDriveWidget::ConnectSignals()
{
    connect(m_pDriveButton, &QPushButton::clicked, this, &CustomDriveWidget::OnCustomDriveClicked);
    connect(m_pInfoButton, &QPushButton::clicked, this, &CustomDriveWidget::OnCustomDriveInfoClicked);
    connect(m_pDriveButton, &CustomDriveButton::MouseEnter, this, &CustomDriveWidget::OnMouseEnter);
    connect(m_pDriveButton, &CustomDriveButton::MouseLeave, this, &CustomDriveWidget::OnMouseLeave);
}

void CustomDriveWidget::OnCustomDriveClicked()
{
    emit OnItemClicked(m_strDriveId);
}

void CustomDriveWidget::OnCustomDriveInfoClicked()
{
    emit OnInfoClicked(m_strDriveId);
}
