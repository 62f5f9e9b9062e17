#include "photorepair/workflow/ResultRows.h"

#include "photorepair/engine/HeaderChange.h"
#include "photorepair/engine/PictureData.h"
#include "photorepair/engine/SaveNames.h"
#include "photorepair/engine/TableDamage.h"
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

// The extracted pictures of a camera file: the widest is the extracted
// image, a narrower one a thumbnail; pictures of one width are all extracted.
void NameExtractedKinds(QList<RepairResult>* rows, const QList<int>& widths)
{
    int widest = 0;
    for (int width : widths)
        widest = qMax(widest, width);
    for (int k = 0; k < rows->size(); ++k)
        (*rows)[k].kind = widths[k] == widest ? Tr::tr("Extracted") : Tr::tr("Thumbnail");
}

// The engine rebuilds headers only: a picture whose scan data is cut or
// overwritten stays so, and a photo whose header went through unchanged was
// not repaired at all, whatever its copy left out. A table the rebuild could
// not mend is the first thing to tell: the picture shows it, whether its
// data decodes or not.
int JpegOutcome(const QString& input, const QString& output, const TableDamage& tables)
{
    const bool rebuilt = JpegRebuilt(input, output);
    if (tables.Any())
        return rebuilt ? RepairOutcome::RebuiltTablesDamaged : RepairOutcome::TablesDamaged;
    const bool whole = JpegPictureDataIntact(output);
    if (rebuilt)
        return whole ? RepairOutcome::Rebuilt : RepairOutcome::RebuiltDataDamaged;
    return whole ? RepairOutcome::NoDamage : RepairOutcome::DataDamaged;
}

} // namespace

QString JpegOutcomeText(int outcome, const TableDamage& tables)
{
    const bool both = tables.quantisation && tables.huffman;
    switch (outcome) {
    case RepairOutcome::TablesDamaged:
        return both                  ? Tr::tr("Not repaired: quantisation and Huffman tables damaged")
               : tables.quantisation ? Tr::tr("Not repaired: quantisation table damaged")
                                     : Tr::tr("Not repaired: Huffman table damaged");
    case RepairOutcome::RebuiltTablesDamaged:
        return both ? Tr::tr("Header partly repaired, quantisation and Huffman tables still damaged")
               : tables.quantisation ? Tr::tr("Header partly repaired, quantisation table still damaged")
                                     : Tr::tr("Header partly repaired, Huffman table still damaged");
    case RepairOutcome::RebuiltDataDamaged:
        return Tr::tr("Header repaired, picture data still damaged");
    case RepairOutcome::NoDamage:
        return Tr::tr("No damage found");
    case RepairOutcome::DataDamaged:
        return Tr::tr("Not repaired: picture data damaged");
    default:
        return Tr::tr("Repaired");
    }
}

QList<RepairResult> MakeResultRows(const QString& inputPath, const QStringList& outputs,
                                   const QStringList& thumbnails, const QString& folder,
                                   const std::function<bool()>& stop, bool* stopped, bool keptAsIs)
{
    *stopped = false;
    QList<RepairResult> rows;
    const QString kind = QFileInfo(inputPath).suffix().toUpper();
    const bool jpeg = kind == QLatin1String("JPG") || kind == QLatin1String("JPEG");
    const bool heic = kind == QLatin1String("HEIC");
    QList<int> widths;
    const int count = outputs.size();
    // Whether an output is a thumbnail is what the writer did with it, not
    // a mark in its name: the photo's own name may carry one.
    const bool backwards = count > 0 && thumbnails.contains(outputs[0]);
    for (int k = 0; k < count; ++k) {
        if (stop()) {
            *stopped = true;
            if (!jpeg && !heic)
                NameExtractedKinds(&rows, widths);
            return rows;
        }
        const QString written = outputs[backwards ? count - 1 - k : k];
        RepairResult row;
        row.name = QString(written).remove('/');
        if (jpeg) {
            if (thumbnails.contains(written)) {
                // The writers number three thumbnails: a fourth is not shown.
                if (QFileInfo(row.name).completeBaseName().endsWith(QLatin1String("_[T4]")))
                    continue;
                row.kind = Tr::tr("Thumbnail");
                row.path = folder + QLatin1String(SaveNames::kThumbFolder) + '/' + row.name;
                row.size = SizeText(PictureSize(row.path));
            } else {
                row.path = folder + row.name;
                const TableDamage tables = JpegFileTableDamage(row.path);
                row.outcome = JpegOutcome(inputPath, row.path, tables);
                row.kind = JpegOutcomeText(row.outcome, tables);
                row.size = SizeText(PictureSize(row.path));
                row.main = true;
            }
            row.status = RepairStatus::Result;
        } else if (heic) {
            // The writer keeps a rebuilt HEIC in its own folder where it could
            // make it, whatever its name says.
            const QString apart = folder + QLatin1String(SaveNames::kHeicFolder) + '/' + row.name;
            row.path = QFileInfo::exists(apart) ? apart : folder + row.name;
            if (rows.isEmpty()) {
                row.kind = keptAsIs ? Tr::tr("No damage found") : Tr::tr("Repaired");
                row.status = RepairStatus::Result;
                row.main = true;
                row.outcome = keptAsIs ? RepairOutcome::NoDamage : RepairOutcome::Rebuilt;
            }
        } else {
            // Each row tells of its own file: the extracted pictures lie in
            // the output folder itself, a rebuilt thumbnail in its folder.
            const QString sub =
                thumbnails.contains(written) ? QLatin1String(SaveNames::kThumbFolder) + '/' : QString();
            row.path = folder + sub + row.name;
            const QSize size = PictureSize(row.path);
            widths << size.width();
            row.size = SizeText(size);
            row.main = true;
            row.outcome = RepairOutcome::Rebuilt;
            row.status = RepairStatus::Result;
        }
        rows << row;
    }
    if (!jpeg && !heic)
        NameExtractedKinds(&rows, widths);
    return rows;
}
