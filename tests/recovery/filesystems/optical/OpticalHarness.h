#pragma once

#include "tests/support/FoundItems.h"

#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <ostream>

class ScanResults;
struct tagNTDIR;

// One found optical entry as a path from the drive root.
using OpticalItem = FoundItem;

// Probes an image (or a made device) as an optical drive and scans it the
// way the optical scan thread does.
class OpticalHarness
{
public:
    OpticalHarness();
    ~OpticalHarness();

    // The drive record of the image, or null when it has no medium.
    _CD_DRIVE_RECORD* Probe(const QString& image);
    QList<OpticalItem> Scan();
    // The bytes of a found file, read as the savers do.
    QByteArray Read(const OpticalItem& item, bool* ok = nullptr);
    // The items under a path prefix, by their path below it.
    static QMap<QString, OpticalItem> Below(const QList<OpticalItem>& items, const QString& prefix);

    // The results window the scan filled.
    ScanResults* Window() const { return m_results.get(); }
    CCDInfo* info = nullptr;
    std::unique_ptr<CDFilesys> reader;
    // Called with each new reader before it scans (to listen to its signals).
    std::function<void(CDFilesys&)> beforeScan;

private:
    std::unique_ptr<ScanResults> m_results;
};

// The entries of one view (by its disc file-system code) below its root,
// keyed by their path under the root; folders end in "/". `found` receives
// the items under the same keys.
QMap<QString, long long> ViewItems(const QList<OpticalItem>& items, int type, const QString& root,
                              QMap<QString, OpticalItem>* found = nullptr);

// The fixture folder made by make_optical_images.sh.
QString OpticalImage(const QString& name);
// isoinfo's listing (options "-l", "-J -l" or "-R -l"): path → size, without
// the ";1" version suffix and the "." of a name without an extension;
// folders end in "/". `links` receives the Rock Ridge links: path → target.
QMap<QString, long long> ListWithIsoinfo(const QString& image, const QStringList& options,
                                         QMap<QString, QString>* links = nullptr);
// A source tree of the images: path → size, folders end in "/".
QMap<QString, long long> ListSourceTree(const QString& folder = QStringLiteral("tree"));
// The files below a folder (what an outside reader extracted, or a save
// wrote): path → bytes.
QMap<QString, QByteArray> FilesBelow(const QString& folder);
// Copies an image into a temporary folder as raw 2352-byte frames of mode 1 or 2.
QString WrapImage(const QString& image, int mode, const QString& folder);

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
