#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
struct PictureFlowInternals;

// The cover flow: a row of slides, one per found entry of a folder, paged
// with the arrow keys or the mouse. A slide is added with a first picture
// (a placeholder, or none); its own picture is fetched by entry id and
// file-system code from the image loader (the results window) as the row
// comes near it, and replaces the first one when the loader produces one.
class PictureFlow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QSize slideSize READ slideSize WRITE setSlideSize)
    Q_PROPERTY(int slideCount READ slideCount)
    Q_PROPERTY(int centerIndex READ centerIndex WRITE setCenterIndex)

public:
    enum ReflectionEffect { ReflectionNone = 0, ReflectionFaded = 1, ReflectionBlurred = 2 };

    // Gives the picture of a found entry: id and file-system code.
    using ImageLoader = std::function<QImage(unsigned long, unsigned int)>;

    explicit PictureFlow(QWidget* parent = nullptr);
    ~PictureFlow() override;

    void setImageLoader(ImageLoader loader);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    QSize slideSize() const;
    void setSlideSize(QSize size);
    ReflectionEffect reflectionEffect() const;
    void setReflectionEffect(ReflectionEffect effect);

    QImage slide(int index) const;
    int slideCount() const;
    int centerIndex() const;
    unsigned long GetSid(int index) const;
    unsigned int GetFileSystemType(int index) const;
    QString GetFileName(int index) const;
    bool isSlideLoaded(int index) const;

    // The off-screen view as last drawn.
    QImage renderedFrame() const;

public slots:
    void KeyPressSlot(QKeyEvent* event);
    void addSlide(const QImage& image, unsigned long id, QString fileName, unsigned int fileSystem);
    void addSlide(const QPixmap& pixmap, unsigned long id, QString fileName, unsigned int fileSystem);
    void setSlide(int index, const QImage& image);
    void setSlide(int index, const QPixmap& pixmap);
    void setCenterIndex(int index);
    void clear();
    void showPrevious();
    void showNext();
    void showSlide(int index);
    void render();
    void triggerRender();
    void updateAnimation();

signals:
    void centerIndexChanged(int index);
    void showSlide(unsigned long id, unsigned int fileSystem);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fetchPicture(int index, bool substitute);
    void fetchIfMissing(int index, bool substitute);
    void announceCentre();

    PictureFlowInternals* d;
    ImageLoader m_loader;
};

// The results window's cover flow.
class Browser : public PictureFlow
{
    Q_OBJECT
public:
    using PictureFlow::PictureFlow;

public slots:
    void KeyPressSlot(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
