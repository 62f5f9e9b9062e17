#pragma once

class QLabel;
class QMovie;
class QWidget;

// The busy animation and "Refreshing list..." laid over an imaging window's
// tree while the drive list is rebuilt; hidden otherwise.
class RefreshOverlay
{
public:
    // `context` is the window's translation context.
    RefreshOverlay(QWidget* tree, const char* context);

    // Shows `movie` (the window's running animation) and the text.
    void Show(QMovie* movie);
    void Hide();
    void Retranslate();

    QLabel* m_pRefreshMovieLabel = nullptr;
    QLabel* m_pRefreshingLabel = nullptr;

private:
    const char* m_context;
};
