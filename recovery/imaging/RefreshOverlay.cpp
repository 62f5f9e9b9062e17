/*
 * Lays an animated label and a text label over a tree widget and switches the two together. The
 * constructor builds both and leaves them hidden; Show and Hide then toggle them, while the movie
 * itself stays with the caller.
 */
#include "recovery/imaging/RefreshOverlay.h"

#include "recovery/widgets/ScanAnimation.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMovie>

RefreshOverlay::RefreshOverlay(QWidget* tree, const char* context) : m_context(context)
{
    m_pRefreshMovieLabel = new QLabel(tree);
    m_pRefreshMovieLabel->setObjectName(QStringLiteral("m_pRefreshMovieLabel"));
    m_pRefreshMovieLabel->setFixedSize(32, 32);
    m_pRefreshMovieLabel->setAlignment(Qt::AlignCenter);
    m_pRefreshingLabel = new QLabel(tree);
    m_pRefreshingLabel->setObjectName(QStringLiteral("m_pRefreshingLabel"));
    m_pRefreshingLabel->setFixedHeight(32);
    m_pRefreshingLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    m_pRefreshingLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pRefreshingLabel->setAutoFillBackground(true);
    // Stretching the empty columns 0 and 3 centres the pair. The grid becomes the tree's own
    // layout, so the tree must not have one already.
    auto* grid = new QGridLayout(tree);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->addWidget(m_pRefreshMovieLabel, 0, 1);
    grid->addWidget(m_pRefreshingLabel, 0, 2);
    grid->setColumnStretch(3, 1);
    Retranslate();
    Hide();
}

void RefreshOverlay::Show(QMovie*& movie, QObject* owner)
{
    RestartScanAnimation(movie, owner, m_pRefreshMovieLabel);
    m_pRefreshMovieLabel->show();
    m_pRefreshingLabel->show();
}

void RefreshOverlay::Hide(QMovie* movie)
{
    if (movie)
        movie->stop();
    m_pRefreshMovieLabel->clear();
    m_pRefreshMovieLabel->hide();
    m_pRefreshingLabel->hide();
}

void RefreshOverlay::Retranslate()
{
    // The padding stays outside translate(), which looks the text up by its exact source string.
    const QString blanks(3, QLatin1Char(' '));
    m_pRefreshingLabel->setText(blanks + QCoreApplication::translate(m_context, "Refreshing list...") + blanks);
}
