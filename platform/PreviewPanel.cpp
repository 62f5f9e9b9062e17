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

void PreviewPanel::ShowFile(const QString& path)
{
    setWindowTitle(QFileInfo(path).fileName());
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (!image.isNull()) {
        m_picture->setPixmap(QPixmap::fromImage(
            image.scaled(QSize(1024, 768), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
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
