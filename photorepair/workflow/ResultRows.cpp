#include "photorepair/workflow/ResultRows.h"

#include "photorepair/engine/HeaderChange.h"
#include "photorepair/engine/PictureData.h"
#include "photorepair/workflow/RepairStatus.h"

#include <QCoreApplication>
#include <QFileInfo>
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

// The engine rebuilds headers only: a picture whose scan data is cut or
// overwritten stays so, and a photo whose header went through unchanged was
// not repaired at all, whatever its copy left out.
int JpegOutcome(const QString& input, const QString& output)
{
    const bool whole = JpegPictureDataIntact(output);
    if (JpegRebuilt(input, output))
        return whole ? RepairOutcome::Rebuilt : RepairOutcome::RebuiltDataDamaged;
    return whole ? RepairOutcome::NoDamage : RepairOutcome::DataDamaged;
}

} // namespace

QString JpegOutcomeText(int outcome)
{
    switch (outcome) {
    case RepairOutcome::RebuiltDataDamaged:
        return Tr::tr("header repaired; picture data damaged");
    case RepairOutcome::NoDamage:
        return Tr::tr("No damage found");
    case RepairOutcome::DataDamaged:
        return Tr::tr("Not repaired: picture data damaged");
    default:
        return Tr::tr("Repaired");
    }
}

QList<RepairResult> MakeResultRows(const QString& inputPath, const QStringList& outputs,
                                   const QString& folder, const std::function<bool()>& stop,
                                   bool* stopped)
{
    *stopped = false;
    QList<RepairResult> rows;
    const QString kind = QFileInfo(inputPath).suffix().toUpper();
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
                const QString path = folder + row.name;
                row.outcome = JpegOutcome(inputPath, path);
                row.kind = JpegOutcomeText(row.outcome);
                row.size = SizeText(PictureSize(path));
                row.main = true;
            }
            row.status = RepairStatus::Result;
        } else if (heic) {
            if (rows.isEmpty()) {
                row.kind = Tr::tr("Repaired");
                row.status = RepairStatus::Result;
                row.main = true;
                row.outcome = RepairOutcome::Rebuilt;
            }
        } else {
            const QSize size = PictureSize(folder + row.name);
            widths << size.width();
            sizes << size;
            row.size = SizeText(size);
            row.main = true;
            row.outcome = RepairOutcome::Rebuilt;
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
