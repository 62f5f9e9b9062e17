/*
 * Runs the general options page: builds its controls, lays them out around the translated text,
 * and moves their values between the options store and the screen. Construction sets the texts,
 * places the controls and writes the small-partition defaults if none are stored;
 * GetInitialSettings then loads the stored values, and SetFinalGeneralSettings writes the choices
 * back and reloads the scan settings. Loading and saving also set g_nSmallDiskSectors, the shared
 * size limit, where 0 means no limit was chosen. A language change sets the texts and the layout
 * again.
 */
#include "recovery/preferences/GeneralPreference.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/core/SmallDiskLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSettings>

// The untranslated text does double duty: it is the translation key for the list and the value
// stored under SmallDiskSize. Rewording an entry would therefore leave sizes already stored
// without a match. QT_TRANSLATE_NOOP only marks the text for translation and leaves the literal as
// it is.
const char* const GeneralPreference::kSizeEntries[7] = {
    QT_TRANSLATE_NOOP("GeneralPreference", "64 MB"), QT_TRANSLATE_NOOP("GeneralPreference", "128 MB"),
    QT_TRANSLATE_NOOP("GeneralPreference", "512 MB"), QT_TRANSLATE_NOOP("GeneralPreference", "1 GB"),
    QT_TRANSLATE_NOOP("GeneralPreference", "2 GB"),   QT_TRANSLATE_NOOP("GeneralPreference", "4 GB"),
    QT_TRANSLATE_NOOP("GeneralPreference", "8 GB")};

// Runs parallel to kSizeEntries, so both must keep the same order and length. The counts are in
// 512-byte sectors: 0x20000 is 131072 sectors, and 131072 * 512 bytes is 64 MB.
const unsigned long long GeneralPreference::kSizeSectors[7] = {0x20000, 0x40000, 0x100000, 0x200000,
                                                               0x400000, 0x800000, 0x1000000};

namespace {

// These names are the keys in the options store. Their spelling, odd or not, is part of the stored
// data, and changing one would make the page miss values saved earlier.
const QString kHideSmallDisk = QStringLiteral("HideSmallDisk");
const QString kSmallDiskSize = QStringLiteral("SmallDiskSize");
const QString kShowThumbPreview = QStringLiteral("ShowThumbPreview");
const QString kCovertThumbPreview = QStringLiteral("CovertThumbPreview");
const QString kShowPreviewDuringScanning = QStringLiteral("ShowPreviewDuringScanning");
const QString kFullDonotAskAgain = QStringLiteral("FullDonotAskAgain");

// The page's own texts are looked up in the GeneralSettingsWdgt context, while the size entries
// use GeneralPreference. A text looked up in the wrong context comes back untranslated.
QString FormText(const char* text)
{
    return QCoreApplication::translate("GeneralSettingsWdgt", text);
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, int points)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFocusPolicy(Qt::NoFocus);
    box->setFont(QFont(QStringLiteral("Helvetica Neue"), points));
    QPalette palette = box->palette();
    // The text colour is set for each palette group separately, so the box stays white when its
    // window loses focus and turns dark grey only when disabled.
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    box->setPalette(palette);
    box->setStyleSheet(CheckIndicatorStyle("QCheckBox"));
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // The text is always parsed as markup instead of letting Qt guess, so a literal < or & in it
    // would need escaping.
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* MakeLine(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    MakeSeparator(label);
    return label;
}

// A stored option: the box is ticked when the value equals `tickedWhen`; an
// absent key is written as its default text and ticks as the default says.
void LoadOption(QSettings& store, const QString& key, QCheckBox* box, bool tickedWhen, bool defaultValue)
{
    // Writing the default at once means later reads find a definite value. The text "true" or
    // "false" reads back through toBool() just as the real booleans written on saving do.
    if (!store.contains(key))
        store.setValue(key, defaultValue ? QStringLiteral("true") : QStringLiteral("false"));
    // Comparing with tickedWhen lets a key hold the opposite of its box: with tickedWhen false, a
    // stored "false" ticks the box.
    box->setChecked(store.value(key).toBool() == tickedWhen);
}

}  // namespace

GeneralPreference::GeneralPreference(QWidget* parent)
    : QWidget(parent),
      ThumbPreviewCheckBox(MakeCheckBox(this, "ThumbPreviewCheckBox", 10)),
      ThumbPreviewLabel(MakeLabel(this, "ThumbPreviewLabel")),
      label(MakeLine(this, "label")),
      ThumbConvertCheckBox(MakeCheckBox(this, "ThumbConvertCheckBox", 10)),
      ThumbConvertLabel(MakeLabel(this, "ThumbConvertLabel")),
      label_2(MakeLine(this, "label_2")),
      ScannningPreviewCheckBox(MakeCheckBox(this, "ScannningPreviewCheckBox", 10)),
      ScannningPreviewLabel(MakeLabel(this, "ScannningPreviewLabel")),
      label_3(MakeLine(this, "label_3")),
      FullVersionCheckBox(MakeCheckBox(this, "FullVersionCheckBox", 10)),
      label_4(MakeLine(this, "label_4")),
      HidePartitionCheckBox(MakeCheckBox(this, "HidePartitionCheckBox", 10)),
      PartitionHideComboBox(new QComboBox(this)),
      HidePartitionLabel(MakeLabel(this, "HidePartitionLabel"))
{
    setObjectName(QStringLiteral("GeneralSettingsWdgt"));
    FillPageBackground(this);
    PartitionHideComboBox->setObjectName(QStringLiteral("PartitionHideComboBox"));
    PartitionHideComboBox->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    PartitionHideComboBox->setFocusPolicy(Qt::NoFocus);
    // The texts must be in place before the layout, which measures them to set heights and widths.
    RetranslateUi();
    SetFixedSizeWidget();
    // Connected before the defaults are applied, so ticking the box there already goes through
    // OnHidePartitionsChange.
    connect(HidePartitionCheckBox, &QCheckBox::stateChanged, this, &GeneralPreference::OnHidePartitionsChange);
    ByDefaultSettings();
}

void GeneralPreference::RetranslateUi()
{
    ThumbPreviewCheckBox->setText(FormText("Show file preview instead of file icon"));
    ThumbPreviewLabel->setText(WhiteParagraph(
        FormText("This will show preview of files in thumbnail view instead of associated file icon. This may "
                 "result in slower performance."),
        9));
    ThumbConvertCheckBox->setText(FormText("Preview raw formats/corrupt files in safe mode"));
    ThumbConvertLabel->setText(WhiteParagraph(
        FormText("This option shows preview of raw formats/corrupt files in safe mode. It takes some additional "
                 "time in processing."),
        9));
    ScannningPreviewCheckBox->setText(FormText("Show preview of photos files found during scanning"));
    ScannningPreviewLabel->setText(WhiteParagraph(
        FormText("This will show preview of photos found during scanning. This may result in slower scanning "
                 "process. Corrupted files may impact recovery results also."),
        9));
    FullVersionCheckBox->setText(FormText("Show message before displaying preview of large files"));
    HidePartitionCheckBox->setText(FormText("Hide partitions with size less than or equal to"));
    HidePartitionLabel->setText(WhiteParagraph(
        FormText("While searching for lost/deleted partitions, a number of small size lost/deleted partitions are "
                 "listed."),
        9));
}

void GeneralPreference::SetFixedSizeWidget()
{
    // One placement serves every language: the options follow each other down
    // the page, each description as tall as its wrapped text needs, so no
    // language's text is cut or covered.
    setFixedSize(462, 471);
    // The next free vertical position. The three lambdas below share it by reference and each
    // moves it on, so the order of the calls is the order on the page. With a 30-pixel description
    // the first group runs 10, 32, 66, 74, and the next box starts at 74.
    int y = 10;
    const auto option = [&y](QCheckBox* box) {
        box->setGeometry(20, y, 420, 22);
        y += 22;
    };
    const auto description = [&y](QLabel* text) {
        // A minimum height left on the label would keep it from shrinking when a new language
        // needs fewer lines.
        text->setMinimumHeight(0);
        text->setGeometry(42, y, 400, 0);
        FitHeightToText(text);
        y += text->height() + 4;
    };
    const auto line = [&y](QLabel* separator) {
        separator->setGeometry(20, y, 422, 2);
        y += 8;
    };
    option(ThumbPreviewCheckBox);
    description(ThumbPreviewLabel);
    line(label);
    option(ThumbConvertCheckBox);
    description(ThumbConvertLabel);
    line(label_2);
    option(ScannningPreviewCheckBox);
    description(ScannningPreviewLabel);
    line(label_3);
    option(FullVersionCheckBox);
    y += 6;
    line(label_4);
    // The size list follows the check box's text, or goes under it when the
    // text leaves no room for it.
    constexpr int kListWidth = 96;
    // The page's left margin, the measured width of the box and a gap of 8. A box 300 wide puts
    // the list at 328, ending at 424, which fits within 452; one 340 wide would end it at 464, so
    // the list goes below.
    const int listX = 20 + TextFitWidth(HidePartitionCheckBox) + 8;
    if (listX + kListWidth <= 452) {
        // listX - 28 takes the margin and gap off again, leaving exactly the measured width.
        HidePartitionCheckBox->setGeometry(20, y, listX - 28, 22);
        PartitionHideComboBox->setGeometry(listX, y - 1, kListWidth, 24);
        y += 26;
    } else {
        option(HidePartitionCheckBox);
        PartitionHideComboBox->setGeometry(42, y + 2, kListWidth, 24);
        y += 30;
    }
    description(HidePartitionLabel);
}

void GeneralPreference::FillSizeList()
{
    // Emptied first because the list is filled again on a language change. Entries go in by table
    // order, so a list index is also an index into kSizeEntries and kSizeSectors.
    PartitionHideComboBox->clear();
    for (const char* entry : kSizeEntries)
        PartitionHideComboBox->addItem(QCoreApplication::translate("GeneralPreference", entry));
}

void GeneralPreference::WriteHideDefaults()
{
    const auto store = OpenOptionsStore();
    // The presence of the key, not its value, marks the defaults as written, so a stored "false"
    // is left alone.
    if (store->contains(kHideSmallDisk))
        return;
    store->setValue(kHideSmallDisk, QStringLiteral("true"));
    HidePartitionCheckBox->setChecked(true);
    // Index 2 is "512 MB", the same entry stored below in its untranslated form.
    PartitionHideComboBox->setCurrentIndex(2);
    PartitionHideComboBox->setEnabled(true);
    store->setValue(kSmallDiskSize, QString::fromLatin1(kSizeEntries[2]));
}

void GeneralPreference::ByDefaultSettings()
{
    g_nSmallDiskSectors = 0;
    // Comes before WriteHideDefaults, which selects an entry by index and needs the list filled.
    FillSizeList();
    if (pApp.IsBigSurBootable())
        PartitionHideComboBox->setStyleSheet(pApp.m_strComboBoxStyle);
    WriteHideDefaults();
}

void GeneralPreference::GetInitialSettings()
{
    g_nSmallDiskSectors = 0;
    const auto store = OpenOptionsStore();
    if (store->value(kHideSmallDisk, false).toBool()) {
        HidePartitionCheckBox->setChecked(true);
        // Set directly because stateChanged fires only on a real change; a box already in the
        // right state would leave the list as it was.
        PartitionHideComboBox->setEnabled(true);
        const QString size = store->value(kSmallDiskSize).toString();
        for (int i = 0; i < 7; ++i) {
            // The stored size is untranslated, so it is compared with the raw entry and not with
            // the list's text. If nothing matches, the limit stays 0.
            if (size == QLatin1String(kSizeEntries[i])) {
                PartitionHideComboBox->setCurrentIndex(i);
                g_nSmallDiskSectors = kSizeSectors[i];
                break;
            }
        }
    } else {
        HidePartitionCheckBox->setChecked(false);
        PartitionHideComboBox->setEnabled(false);
    }
    LoadOption(*store, kShowThumbPreview, ThumbPreviewCheckBox, true, true);
    // This key is the reverse of its box: an absent key is written as "false", and the box comes
    // up ticked.
    LoadOption(*store, kFullDonotAskAgain, FullVersionCheckBox, false, false);
    LoadOption(*store, kShowPreviewDuringScanning, ScannningPreviewCheckBox, true, false);
    LoadOption(*store, kCovertThumbPreview, ThumbConvertCheckBox, true, true);

    const bool dataEdition = pApp.m_nEdition != 32;
    // The casts give the braced list a single element type, which the loop needs. Hiding affects
    // only the display: the values above were loaded and the limit set in either case.
    for (QWidget* widget : {static_cast<QWidget*>(label_4), static_cast<QWidget*>(HidePartitionCheckBox),
                            static_cast<QWidget*>(PartitionHideComboBox), static_cast<QWidget*>(HidePartitionLabel)})
        widget->setVisible(dataEdition);
}

void GeneralPreference::SetFinalGeneralSettings()
{
    const auto store = OpenOptionsStore();
    // Cleared first, so an unticked box or a text that matches no entry leaves no limit behind
    // from earlier.
    g_nSmallDiskSectors = 0;
    if (HidePartitionCheckBox->isChecked()) {
        store->setValue(kHideSmallDisk, QStringLiteral("true"));
        const QString current = PartitionHideComboBox->currentText();
        for (int i = 0; i < 7; ++i) {
            // The list shows translated text, so each entry is translated for the comparison, but
            // the raw entry is stored. That keeps the saved size valid in every language.
            if (current == QCoreApplication::translate("GeneralPreference", kSizeEntries[i])) {
                store->setValue(kSmallDiskSize, QString::fromLatin1(kSizeEntries[i]));
                g_nSmallDiskSectors = kSizeSectors[i];
                break;
            }
        }
    } else {
        // The stored size is left in place when hiding is turned off.
        store->setValue(kHideSmallDisk, QStringLiteral("false"));
    }
    store->setValue(kShowThumbPreview, ThumbPreviewCheckBox->isChecked());
    // Inverted to match the loading in GetInitialSettings; the two must change together.
    store->setValue(kFullDonotAskAgain, !FullVersionCheckBox->isChecked());
    store->setValue(kShowPreviewDuringScanning, ScannningPreviewCheckBox->isChecked());
    store->setValue(kCovertThumbPreview, ThumbConvertCheckBox->isChecked());
    // Pending writes go out to the store before the scan settings are loaded again.
    store->sync();
    LoadScanSettings();
}

void GeneralPreference::OnHidePartitionsChange(int state)
{
    // State 0 is Qt::Unchecked, so the list can be used only while the box is ticked.
    PartitionHideComboBox->setEnabled(state != 0);
}

void GeneralPreference::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
        FillSizeList();
        WriteHideDefaults();
        SetFixedSizeWidget();
    }
    QWidget::changeEvent(event);
}
