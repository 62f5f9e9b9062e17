// Draws the application's pictures from the readable table in resources/ and
// writes them, with a resource-collection file that lists them, into a folder
// of the build tree.
//
// Table rows: <path> <width> <height> <shape> <fill> <edge> <mark>
//   shape: rect, round (rounded rectangle), circle, strip (top-to-bottom shade
//          of fill into edge), line (a one-pixel rule of fill on transparency),
//          badge (a round mark as wide as the picture's shorter side, centred
//          on transparency: a logo that keeps its shape in a tall picture)
//   fill, edge: #rrggbb, or "-" for none
//   mark: a short text drawn centred in the edge colour ("_" stands for a
//         blank, "|" for a line break, "%7C" for a bar), or "-" for none; a
//         text wider than the picture is drawn smaller until it fits; a
//         leading "<" or ">" before a word draws it centred in the left or the right half
//         (a switch's word beside the handle that covers the other half)
// "%20" in a path stands for a blank, as in a URL, since blanks part the columns.
// "@LANG@" in a path gives one picture per interface language (EN DE FR IT ES JA CN),
// each marked with its language code under the mark.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

struct Picture
{
    QString path;
    int width = 0;
    int height = 0;
    QString shape;
    QColor fill;
    QColor edge;
    QString mark;
    QString language;
};

QColor ColourOf(const QString& text)
{
    return text == QLatin1String("-") ? QColor() : QColor(text);
}

QImage Draw(const Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0.5, 0.5, picture.width - 1.0, picture.height - 1.0);
    painter.setPen(picture.edge.isValid() && picture.shape != QLatin1String("strip") ? QPen(picture.edge, 1) : Qt::NoPen);
    painter.setBrush(picture.fill.isValid() ? QBrush(picture.fill) : Qt::NoBrush);
    QRect textArea = image.rect();
    if (picture.shape == QLatin1String("circle")) {
        painter.drawEllipse(area);
    } else if (picture.shape == QLatin1String("badge")) {
        const int side = qMin(picture.width, picture.height);
        textArea = QRect((picture.width - side) / 2, (picture.height - side) / 2, side, side);
        painter.drawEllipse(QRectF(textArea).adjusted(0.5, 0.5, -0.5, -0.5));
    } else if (picture.shape == QLatin1String("round")) {
        const qreal radius = qMin(picture.width, picture.height) / 4.0;
        painter.drawRoundedRect(area, radius, radius);
    } else if (picture.shape == QLatin1String("strip")) {
        QLinearGradient shade(0, 0, 0, picture.height);
        shade.setColorAt(0, picture.fill);
        shade.setColorAt(1, picture.edge.isValid() ? picture.edge : picture.fill);
        painter.fillRect(image.rect(), shade);
    } else if (picture.shape == QLatin1String("line")) {
        painter.fillRect(QRect(0, picture.height / 2, picture.width, 1), picture.fill);
    } else {
        painter.drawRect(area);
    }
    QString text = picture.mark == QLatin1String("-") ? QString() : picture.mark;
    const QRect markArea = textArea;
    if (text.size() > 1 && (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('>')))) {
        const int half = picture.width / 2;
        textArea = text.startsWith(QLatin1Char('<')) ? QRect(0, 0, half, picture.height)
                                                     : QRect(half, 0, picture.width - half, picture.height);
        text.remove(0, 1);
    }
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    text.replace(QLatin1String("%7C"), QLatin1String("|"));
    if (!picture.language.isEmpty())
        text = text.isEmpty() ? picture.language : text + QLatin1Char('\n') + picture.language;
    if (!text.isEmpty()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        int pixels = qMax(6, qMin(picture.height, picture.width) / (text.contains(QLatin1Char('\n')) ? 4 : 2));
        font.setPixelSize(pixels);
        // A word in a half keeps clear of the handle beside it.
        const int room = textArea.width() - (textArea == markArea ? 8 : 24);
        while (pixels > 6 && QFontMetrics(font).boundingRect(textArea, Qt::AlignCenter, text).width() > room) {
            font.setPixelSize(--pixels);
        }
        painter.setFont(font);
        painter.setPen(picture.edge.isValid() ? picture.edge : QColor(Qt::white));
        painter.drawText(textArea, Qt::AlignCenter, text);
    }
    return image;
}

bool ReadTable(const QString& tablePath, QList<Picture>* pictures)
{
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    static const char* const kLanguages[] = {"EN", "DE", "FR", "IT", "ES", "JA", "CN"};
    QTextStream in(&table);
    int lineNumber = 0;
    while (!in.atEnd()) {
        ++lineNumber;
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 7) {
            std::fprintf(stderr, "%s:%d: seven fields expected\n", qPrintable(tablePath), lineNumber);
            return false;
        }
        Picture picture;
        picture.width = fields[1].toInt();
        picture.height = fields[2].toInt();
        picture.shape = fields[3];
        picture.fill = ColourOf(fields[4]);
        picture.edge = ColourOf(fields[5]);
        picture.mark = fields[6];
        if (picture.width <= 0 || picture.height <= 0) {
            std::fprintf(stderr, "%s:%d: bad size\n", qPrintable(tablePath), lineNumber);
            return false;
        }
        const QString path = QString(fields[0]).replace(QLatin1String("%20"), QLatin1String(" "));
        if (path.contains(QLatin1String("@LANG@"))) {
            for (const char* language : kLanguages) {
                picture.language = QString::fromLatin1(language);
                picture.path = QString(path).replace(QLatin1String("@LANG@"), picture.language);
                pictures->append(picture);
            }
        } else {
            picture.path = path;
            pictures->append(picture);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: ImageTool <table> <output folder> <resource prefix> <collection file>\n");
        return 2;
    }
    QList<Picture> pictures;
    if (!ReadTable(QString::fromLocal8Bit(argv[1]), &pictures))
        return 1;
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QFile collection(QString::fromLocal8Bit(argv[4]));
    if (!collection.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return 1;
    QTextStream qrc(&collection);
    qrc << "<RCC>\n    <qresource prefix=\"" << argv[3] << "\">\n";
    for (const Picture& picture : qAsConst(pictures)) {
        const QString file = out.filePath(picture.path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!Draw(picture).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        qrc << "        <file alias=\"" << picture.path << "\">" << file << "</file>\n";
    }
    qrc << "    </qresource>\n</RCC>\n";
    return 0;
}
