/*
 * Builds a fixed-size preview window whose three content widgets lie in the same place, and fills
 * it from one extracted file. FilePreview() shows text for a document type, a decoded picture for
 * a graphics type, and the no-preview picture for other types or a failed decode. Each of these
 * branches shows one content widget, hides the other two and removes the file. The window has no
 * system frame: it paints its background, rounds its corners with a mask and is dragged through
 * its own mouse handlers.
 */
#include "recovery/preview/QPreviewWindow.h"

#include "recovery/core/GlobalApp.h"
#include "platform/pictures/PictureFile.h"
#include "recovery/preview/PreviewTypes.h"

#include <QBitmap>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>

namespace {

// A picture that exceeds this box in either direction is scaled down; a smaller one keeps its own
// size.
constexpr int kBoxWidth = 373;
constexpr int kBoxHeight = 321;

void PlaceArea(QLabel* area, const char* name, QWidget* parent)
{
    // The constructor creates these labels without a parent, so this call is what makes the window
    // their owner.
    area->setParent(parent);
    area->setObjectName(QLatin1String(name));
    area->setGeometry(10, 31, kBoxWidth, 321);
    area->setFrameShape(QFrame::NoFrame);
    area->setFrameShadow(QFrame::Plain);
    area->setAlignment(Qt::AlignCenter);
}

QString NoPreviewPicture()
{
    // English is the fallback, and when several language flags are set the first one in this chain
    // wins.
    const char* language = "EN";
    if (pApp.m_bGerman)
        language = "DE";
    else if (pApp.m_bFrench)
        language = "FR";
    else if (pApp.m_bItalian)
        language = "IT";
    else if (pApp.m_bSpanish)
        language = "ES";
    else if (pApp.m_bJapanese)
        language = "JA";
    else if (pApp.m_bChinese)
        language = "CN";
    return QStringLiteral(":/images/WithText/Boot/img_NoPreview_%1.png").arg(QLatin1String(language));
}

void ShowNoPreview(QPreviewWindow& window)
{
    window.textEdit->hide();
    window.PreviewLabel->hide();
    window.PreviewLabel->clear();
    window.NoPreviewLabel->setPixmap(QPixmap(NoPreviewPicture()));
    window.NoPreviewLabel->show();
}

} // namespace

QPreviewWindow::QPreviewWindow(QWidget* parent)
    : QDialog(parent)
    , PreviewLabel(new QLabel)
    , label(new QLabel(this))
    , FileNameLabel(new QLabel(this))
    , textEdit(new QTextEdit(this))
    , NoPreviewLabel(new QLabel)
{
    setObjectName(QStringLiteral("PreviewDlg"));
    setFixedSize(392, 365);
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon());

    PlaceArea(PreviewLabel, "PreviewLabel", this);

    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(0, 0, 401, 20);
    label->setPixmap(QPixmap(QStringLiteral(":/images/Boot/img_Title.png")));
    label->setScaledContents(true);

    FileNameLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FileNameLabel->setGeometry(70, 0, 251, 16);
    QFont font = FileNameLabel->font();
    font.setPointSize(11);
    FileNameLabel->setFont(font);
    FileNameLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = FileNameLabel->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(69, 69, 69));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(106, 104, 100));
    FileNameLabel->setPalette(palette);

    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(10, 31, kBoxWidth, 321);
    QFont textFont = textEdit->font();
    textFont.setPointSize(11);
    textEdit->setFont(textFont);
    textEdit->setFrameShape(QFrame::WinPanel);
    textEdit->setReadOnly(true);
    // Read-only text could still be selected and copied; this turns that off as well.
    textEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    textEdit->setStyleSheet(pApp.m_strScrollBarStyle);

    PlaceArea(NoPreviewLabel, "NoPreviewLabel", this);

    // Replaces the whole set of window flags, which removes the frame and title bar. The mouse
    // handlers and the button below take over moving and closing.
    setWindowFlags(Qt::SplashScreen);

    auto* close = new QPushButton(label);
    close->setObjectName(QStringLiteral("ClosePreviewButton"));
    close->setFlat(true);
    close->setGeometry(2, 2, 13, 14);
    close->setIcon(QIcon(QStringLiteral(":/images/Boot/img_ClosePreview.png")));
    close->setIconSize(QSize(13, 14));
    close->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:/images/Boot/img_ClosePreview.png)}QPushButton:hover { border-image: "
        "url(:/images/Boot/img_ClosePreview.png)}QPushButton:pressed { border-image: "
        "url(:/images/Boot/img_ClosePreview.png);}"));
    // reject() hides the dialog without deleting it, so the same window can be filled and shown
    // again.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    setWindowOpacity(0.9);
}

void QPreviewWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The cursor's offset from the window corner, which mouseMoveEvent() subtracts again. With the
    // window at (100, 100), a press at (130, 105) stores (30, 5), and a cursor at (230, 205) then
    // puts the window at (200, 200).
    m_dragPosition = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void QPreviewWindow::mouseMoveEvent(QMouseEvent* event)
{
    // For move events button() reports no button, so the set of held buttons is tested instead.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    move(event->globalPos() - m_dragPosition);
    event->accept();
}

void QPreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(10, 10, 10));
}

void QPreviewWindow::resizeEvent(QResizeEvent* event)
{
    QBitmap mask(size());
    // The mask starts with all pixels cut away; the rectangle drawn next marks the part that stays
    // visible.
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    // Relative radii are percentages of half the width and height: 5 percent at 392 x 365 gives
    // corners of about 10 by 9 pixels.
    painter.drawRoundedRect(QRect(QPoint(0, 0), size()), 5, 5, Qt::RelativeSize);
    // The painter has to let go of the bitmap before it is used as the mask.
    painter.end();
    setMask(mask);
    QDialog::resizeEvent(event);
}

void FilePreview(QPreviewWindow& window, const QString& path)
{
    if (path.isEmpty())
        return;
    QString name = QFileInfo(path).fileName();
    // Affects the shown name and not the path: "0000000photo.jpg" is shown as "photo.jpg".
    name.remove(QStringLiteral("0000000"));

    // Tested before the graphics types, so a type that both tests accept is shown as text.
    if (DocumentType(path)) {
        window.textEdit->clear();
        window.textEdit->show();
        window.NoPreviewLabel->hide();
        window.PreviewLabel->hide();
        window.FileNameLabel->setText(name);
        QFile file(path);
        QString text;
        // If the file cannot be opened the text stays empty, yet the window still appears with the
        // name and the removal is still tried.
        if (file.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(file.readAll());
            file.close();
        }
        QFile::remove(path);
        window.textEdit->setPlainText(text);
        window.show();
        return;
    }

    QImage image = GraphicsType(path) ? ReadPictureFile(path) : QImage();
    if (!image.isNull()) {
        // The target is slightly smaller than the box and the proportions are kept: a 740 x 400
        // picture becomes 370 x 200.
        if (image.width() > kBoxWidth || image.height() > kBoxHeight)
            image = image.scaled(370, 318, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        window.textEdit->hide();
        window.PreviewLabel->clear();
        window.NoPreviewLabel->hide();
        window.FileNameLabel->setText(name);
        window.PreviewLabel->setPixmap(QPixmap::fromImage(image));
        window.PreviewLabel->show();
        QFile::remove(path);
        window.show();
        return;
    }

    ShowNoPreview(window);
    window.FileNameLabel->setText(name);
    window.show();
    QFile::remove(path);
}
