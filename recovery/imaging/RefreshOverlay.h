#pragma once

class QLabel;
class QMovie;
class QObject;
class QWidget;

// The busy animation and "Refreshing list..." laid over an imaging window's
// tree while the drive list is rebuilt; hidden otherwise.
class RefreshOverlay
{
public:
    // `context` is the window's translation context.
    RefreshOverlay(QWidget* tree, const char* context);

    // Restarts the window's animation `movie`, owned by `owner`, and shows it
    // with the text.
    void Show(QMovie*& movie, QObject* owner);
    // Hides both; stops `movie` when one is given.
    void Hide(QMovie* movie = nullptr);
    void Retranslate();

    QLabel* m_pRefreshMovieLabel = nullptr;
    QLabel* m_pRefreshingLabel = nullptr;

private:
    const char* m_context;
};
