/*
 * Shows a file in one of two stacked widgets, a picture label or a read-only text box. Each call
 * first tries to decode the file as an image and falls back to text; the widget not used is
 * hidden, so the dialog can be reused for another file.
 */
#include "platform/PreviewPanel.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
constexpr qint64 kTextPreviewBytes = 64 * 1024;
}

PreviewPanel::PreviewPanel(QWidget* parent)
    : QDialog(parent), m_picture(new QLabel(this)), m_text(new QPlainTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_text->setReadOnly(true);
    layout->addWidget(m_picture);
    layout->addWidget(m_text);
    resize(640, 480);
}

void PreviewPanel::ShowFile(const QString& path, const QString& title)
{
    setWindowTitle(title.isEmpty() ? QFileInfo(path).fileName() : title);
    QImageReader reader(path);
    // Turns photos upright by their stored orientation before the size is checked.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A 2000 by 500 picture becomes 1024 by 256.
    if (!image.isNull()) {
        // A small picture blown up only shows its pixels larger.
        if (image.width() > kMaxPictureWidth || image.height() > kMaxPictureHeight)
            image = image.scaled(QSize(kMaxPictureWidth, kMaxPictureHeight), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_picture->setPixmap(QPixmap::fromImage(image));
        m_picture->show();
        m_text->hide();
        return;
    }
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(kTextPreviewBytes);
    m_text->setPlainText(QString::fromUtf8(head));
    m_text->show();
    m_picture->hide();
}
