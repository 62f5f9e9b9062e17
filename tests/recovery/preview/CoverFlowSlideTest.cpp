// The pictures of cover-flow slides, by the kind of the slide's entry: a
// folder, a name without a dot, a file that is no photo, a photo; the
// extracted file of every try is removed.
#include "recovery/preview/CoverFlowImage.h"

#include "PreviewTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An extractor that copies a fixture picture into a folder, as the real one
// writes the found file into the preview folder.
struct CopyingExtractor
{
    QString folder;
    QString picture;
    QStringList written;
    QString operator()(const PreviewEntry&, long long, const QString& name)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile::remove(path);
        if (!QFile::copy(PreviewFixture(picture), path))
            return QString();
        written << path;
        return path;
    }
};

} // namespace

TEST(CoverFlowSlide, PictureByTheKindOfTheEntry)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CopyingExtractor extractor{folder.path(), QStringLiteral("pictures/photo.jpg"), {}};
    const auto extract = [&extractor](const PreviewEntry& e, long long size, const QString& name) {
        return extractor(e, size, name);
    };
    // The results window's big icons: a picture of its own for a deleted
    // file, a small picture for the others (scaled up to the slide's size).
    QStringList asked;
    const auto bigIcon = [&asked](const QString& extension, unsigned char attributes, unsigned char flags) {
        asked << QStringLiteral("%1 %2 %3").arg(extension).arg(attributes).arg(flags);
        QPixmap picture(flags & 0x01 ? 128 : 32, flags & 0x01 ? 128 : 32);
        picture.fill(flags & 0x01 ? Qt::red : Qt::blue);
        return QIcon(picture);
    };

    MadeEntry folderEntry(QStringLiteral("Holiday"), 0, 7, 20, 1);
    folderEntry.entry.bAttributes = 0x10;
    const QImage folderPicture = LoadImage({&folderEntry.entry}, 1, false, extract, bigIcon);
    EXPECT_FALSE(folderPicture.isNull());
    EXPECT_EQ(folderPicture, QImage(QStringLiteral(":/images/Resources/img_ThumbFolder.png")));

    MadeEntry noDot(QStringLiteral("README"), 10, 8, 20, 1);
    EXPECT_EQ(LoadImage({&noDot.entry}, 1, false, extract, bigIcon),
              QImage(QStringLiteral(":/images/Resources/img_ThumbFile.png")));

    MadeEntry document(QStringLiteral("notes.txt"), 10, 9, 20, 1);
    const QImage icon = LoadImage({&document.entry}, 1, false, extract, bigIcon);
    EXPECT_EQ(icon.size(), QSize(128, 128));
    EXPECT_EQ(icon.pixelColor(64, 64), QColor(Qt::blue));
    document.entry.bEntryFlags = 0x01;
    EXPECT_EQ(LoadImage({&document.entry}, 1, false, extract, bigIcon).pixelColor(64, 64), QColor(Qt::red))
        << "a deleted file shows the deleted picture";
    EXPECT_EQ(asked, QStringList({"TXT 32 0", "TXT 32 1"}));
    EXPECT_TRUE(extractor.written.isEmpty()) << "no file is extracted for an icon";

    MadeEntry photo(QStringLiteral("photo.jpg"), 1000, 10, 20, 1);
    const QImage decoded = LoadImage({&photo.entry}, 1, false, extract, bigIcon);
    EXPECT_EQ(decoded.size(), QSize(320, 240)) << "the photo at its decoded size";
    ASSERT_EQ(extractor.written.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(extractor.written.first())) << "the extracted file is removed";

    // Entries of another file system are passed over; none left: no picture.
    EXPECT_TRUE(LoadImage({&photo.entry}, 2, false, extract, bigIcon).isNull());

    // A photo that does not decode shows the icon of its type.
    extractor.picture = QStringLiteral("pictures/notes.txt");
    EXPECT_EQ(LoadImage({&photo.entry}, 1, false, extract, bigIcon).size(), QSize(128, 128));
    EXPECT_FALSE(QFileInfo::exists(extractor.written.last()));
}
