#include "recovery/widgets/ScanAnimation.h"

#include <QByteArray>
#include <QLabel>
#include <QMovie>

void RestartScanAnimation(QMovie*& movie, QObject* owner, QLabel* label)
{
    delete movie;
    movie = new QMovie(QStringLiteral(":/images/Resources/img_Scan.gif"), QByteArray(), owner);
    if (label)
        label->setMovie(movie);
    movie->start();
}
