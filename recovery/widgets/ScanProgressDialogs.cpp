/*
 * Implements two busy dialogs, one with a progress bar and one with a text notice, that share a
 * pair of helpers to run an animation in a label. Each dialog keeps its own movie pointer, which
 * the helpers replace or null through a reference. The finish call removes the animation, and the
 * destructor frees a movie that is still there.
 */
#include "recovery/widgets/ScanProgressDialogs.h"

#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>

// The movie gets no parent and the label does not take ownership, so the pointer passed in is its
// only owner. Calling this again without a stop in between is fine: the old movie is deleted
// first.
void StartScanAnimation(QMovie*& movie, QLabel* label)
{
    delete movie;
    movie = new QMovie(QStringLiteral(":/images/Resources/img_Scan.gif"));
    label->setMovie(movie);
    movie->start();
}

void StopScanAnimation(QMovie*& movie, QLabel* label)
{
    if (movie)
        movie->stop();
    // The label lets go of the movie before it is deleted.
    label->clear();
    delete movie;
    // A null pointer makes a second stop, or the delete in a dialog's destructor, do nothing.
    movie = nullptr;
}

FileMask::FileMask(QWidget* parent)
    : FramelessDialog("MaskDlg", "Deleted List", parent),
      progressBar(new QProgressBar(m_pBackgroundFrame)),
      MovieLabel(new QLabel(m_pBackgroundFrame)),
      SearchLabel(new QLabel(m_pBackgroundFrame))
{
    m_bOwnerClosesOnly = true;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedSize(270, 16);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    MovieLabel->setObjectName(QStringLiteral("MovieLabel"));
    MovieLabel->setFixedSize(41, 41);
    MovieLabel->setAlignment(Qt::AlignCenter);
    SearchLabel->setObjectName(QStringLiteral("SearchLabel"));
    DressWhiteText(SearchLabel, 12);
    SearchLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SearchLabel->setWordWrap(true);
    ApplyFrame();
    ApplyLayouts();
    progressBar->setStyleSheet(QStringLiteral(
        "QProgressBar:horizontal{border: 1px solid gray; border-radius: 3px; background-color:#242437;padding: 0px;}"
        "QProgressBar::chunk:horizontal{background-color: rgb(1,169,26);margin-right: 0px;width: 1px}"));
}

FileMask::~FileMask()
{
    delete m_pMovie;
}

void FileMask::OnScanningStart()
{
    StartScanAnimation(m_pMovie, MovieLabel);
}

void FileMask::OnScanningFinish()
{
    StopScanAnimation(m_pMovie, MovieLabel);
    SearchLabel->clear();
}

DialogGeometry FileMask::GeometryFor(LanguageType) const
{
    // The rectangles follow the order of PlacedWidgets(), so a widget added to one list needs its
    // entry at the same place in the other. Those after the first two are relative to the
    // background frame, the parent of these widgets. Title and frame fill the height: 30 + 121 =
    // 151.
    return MakeGeometry(400, 151, {{0, 0, 400, 30}, {0, 30, 400, 121}, {90, 60, 270, 16},
                                   {43, 20, 41, 41}, {90, 21, 301, 35}});
}

QList<QWidget*> FileMask::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, progressBar, MovieLabel, SearchLabel};
}

SwitchToDeepScanDialog::SwitchToDeepScanDialog(QWidget* parent)
    : FramelessDialog("SwitchToDeepScanDlg", "Deep Scan", parent),
      ProgressLabel(new QLabel(m_pBackgroundFrame)),
      DetailsLabel(new QLabel(m_pBackgroundFrame))
{
    m_bOwnerClosesOnly = true;
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    DetailsLabel->setObjectName(QStringLiteral("DetailsLabel"));
    DressWhiteText(DetailsLabel, 13);
    DetailsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DetailsLabel->setWordWrap(true);
    // During construction this runs this class's own version, even if a derived class overrides
    // it.
    retranslateUi();
    ApplyFrame();
    ApplyLayouts();
}

SwitchToDeepScanDialog::~SwitchToDeepScanDialog()
{
    delete m_pMovie;
}

void SwitchToDeepScanDialog::OnScanningStart()
{
    StartScanAnimation(m_pMovie, ProgressLabel);
}

void SwitchToDeepScanDialog::OnScanningFinish()
{
    StopScanAnimation(m_pMovie, ProgressLabel);
}

DialogGeometry SwitchToDeepScanDialog::GeometryFor(LanguageType language) const
{
    // Japanese gets a details label nine pixels taller; it ends at 14 + 90 = 104, still inside the
    // frame's 140.
    const int detailsHeight = language == LanguageJapanese ? 90 : 81;
    return MakeGeometry(410, 170, {{0, 0, 410, 30}, {0, 30, 410, 140}, {40, 34, 36, 36},
                                   {82, 14, 311, detailsHeight}});
}

QList<QWidget*> SwitchToDeepScanDialog::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, ProgressLabel, DetailsLabel};
}

void SwitchToDeepScanDialog::retranslateUi()
{
    setWindowTitle(Translated("Deep Scan"));
}
