#include "recovery/widgets/ScanAnimation.h"

#include <QByteArray>
#include <QImageReader>
#include <QLabel>
#include <QMovie>

void RestartScanAnimation(QMovie*& movie, QObject* owner, QLabel* label)
{
    const QString picture = QStringLiteral(":/images/Resources/img_Scan.gif");
    delete movie;
    movie = new QMovie(picture, QByteArray(), owner);
    if (label) {
        // The animation is drawn larger than the labels that show it: scaled
        // down to the label, whole, it is not cut at the label's edges. The
        // size is set before the movie reads its first frame.
        movie->setScaledSize(QImageReader(picture).size().scaled(label->size(), Qt::KeepAspectRatio));
        label->setMovie(movie);
    }
    movie->start();
}
