#include "platform/desktop/PreviewPanel.h"

#include "platform/pictures/PictureFile.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

PreviewPanel::PreviewPanel(QWidget* parent)
    : QDialog(parent), m_picture(new QLabel(this)), m_facts(new QLabel(this))
{
    setObjectName(QStringLiteral("PreviewPanel"));
    auto* layout = new QVBoxLayout(this);
    m_picture->setObjectName(QStringLiteral("PreviewPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_facts->setObjectName(QStringLiteral("PreviewFacts"));
    m_facts->setAlignment(Qt::AlignCenter);
    m_facts->setTextFormat(Qt::PlainText);
    m_facts->setWordWrap(true);
    layout->addWidget(m_picture);
    layout->addWidget(m_facts);
    resize(640, 480);
}

void PreviewPanel::ShowFile(const QString& path, const QString& title, const PreviewFacts& facts)
{
    const QFileInfo info(path);
    const QString name = title.isEmpty() ? info.fileName() : title;
    setWindowTitle(name);
    QImage image = ReadUprightPicture(path);
    if (!image.isNull()) {
        // A small picture blown up only shows its pixels larger.
        if (image.width() > kMaxPictureWidth || image.height() > kMaxPictureHeight)
            image = image.scaled(QSize(kMaxPictureWidth, kMaxPictureHeight), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_picture->setPixmap(QPixmap::fromImage(image));
        m_picture->show();
        m_facts->hide();
        return;
    }
    // No picture: what the file is, not its bytes, which as text are noise
    // for a video, a document or a sound. The kind is read from the file's
    // name and contents; the size and dates are those the lists show.
    QStringList lines{name, tr("Kind: %1").arg(QMimeDatabase().mimeTypeForFile(info).comment())};
    lines << tr("Size: %1").arg(facts.size.isEmpty() ? QLocale().formattedDataSize(info.size()) : facts.size);
    if (!facts.created.isEmpty())
        lines << tr("Created: %1").arg(facts.created);
    if (!facts.modified.isEmpty())
        lines << tr("Modified: %1").arg(facts.modified);
    m_facts->setText(lines.join(QLatin1Char('\n')));
    m_picture->clear();
    m_picture->hide();
    m_facts->show();
}
