#include "photorepair/workflow/ResultRows.h"

#include "photorepair/engine/PictureData.h"
#include "photorepair/workflow/RepairStatus.h"

#include <QCoreApplication>
#include <QImageReader>

namespace {

struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(BrowseRepair)
};

QSize PictureSize(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    return size.isValid() ? size : QSize(0, 0);
}

// Width first, as picture sizes are read everywhere else.
QString SizeText(const QSize& size)
{
    return QString::number(size.width()) + 'x' + QString::number(size.height());
}

bool IsThumbName(const QString& name)
{
    for (const char* mark : {"_[T1]", "_[T2]", "_[T3]", "_[T4]"}) {
        if (name.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

} // namespace

QList<RepairResult> MakeResultRows(const QString& inputSuffix, const QStringList& outputs,
                                   const QString& folder, const std::function<bool()>& stop,
                                   bool* stopped)
{
    *stopped = false;
    QList<RepairResult> rows;
    const QString kind = inputSuffix.toUpper();
    const bool jpeg = kind == QLatin1String("JPG") || kind == QLatin1String("JPEG");
    const bool heic = kind == QLatin1String("HEIC");
    QList<int> widths;
    QList<QSize> sizes;
    const int count = outputs.size();
    const bool backwards = count > 0 && outputs[0].contains(QLatin1String("_[T1]"));
    for (int k = 0; k < count; ++k) {
        if (stop()) {
            *stopped = true;
            return rows;
        }
        const QString written = outputs[backwards ? count - 1 - k : k];
        RepairResult row;
        row.name = QString(written).remove('/');
        if (jpeg) {
            if (IsThumbName(written)) {
                if (written.contains(QLatin1String("_[T4]")))
                    continue;
                row.kind = Tr::tr("Thumbnail");
                row.size = SizeText(PictureSize(folder + "Thumbnail Repaired/" + row.name));
            } else {
                // The engine rebuilds headers only: a picture whose scan data
                // is cut or overwritten stays so, and the row must not claim
                // more than the header.
                const QString path = folder + row.name;
                row.kind = JpegPictureDataIntact(path) ? Tr::tr("Repaired")
                                                       : Tr::tr("header repaired; picture data damaged");
                row.size = SizeText(PictureSize(path));
                row.main = true;
            }
            row.status = RepairStatus::Result;
        } else if (heic) {
            if (rows.isEmpty()) {
                row.kind = Tr::tr("Repaired");
                row.status = RepairStatus::Result;
                row.main = true;
            }
        } else {
            const QSize size = PictureSize(folder + row.name);
            widths << size.width();
            sizes << size;
            row.size = SizeText(size);
            row.main = true;
            const int n = widths.size();
            if (n == 1) {
                row.kind = Tr::tr("Extracted");
                row.status = RepairStatus::Result;
            } else if (n == 2) {
                rows[0].kind = Tr::tr("Extracted");
                row.kind = widths[0] == widths[1] ? Tr::tr("Extracted") : Tr::tr("Thumbnail");
                row.status = RepairStatus::Result;
                // The larger picture is the extracted one: when the second is
                // larger, the two rows show each other's size.
                if (widths[0] < widths[1]) {
                    rows[0].size = SizeText(sizes[1]);
                    row.size = SizeText(sizes[0]);
                }
            } else if (n == 3 && widths[0] > widths[1] && widths[0] > widths[2]) {
                rows[0].status = rows[1].status = RepairStatus::Result;
                rows[1].kind = Tr::tr("Thumbnail");
                row.kind = Tr::tr("Thumbnail");
                row.status = RepairStatus::Result;
            }
        }
        rows << row;
    }
    return rows;
}
