/*
 * Lets the user narrow the sector range to be imaged, through two number fields or a two-handled
 * slider. The slider works in int, so ScaleRegion divides large sector numbers down, and
 * UnscaleStart and UnscaleEnd turn the chosen values back into sectors. SelectRegion must run
 * first, as it sets the scale and bounds that CheckRange and ValidRange use. Closing the dialog
 * stores the range in pApp, its end being the sector after the last one chosen.
 */
#include "recovery/imaging/SelectRegionDlg.h"

#include "platform/desktop/QxtSpanSlider.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/ImagingWidgets.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The sector count of a 1 TB disk of 512-byte sectors.
constexpr long long kScaleThreshold = 1953525168;

// An empty text passes, so CheckRange tests for that itself. Signs are refused, although
// toLongLong would take them.
bool AllDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

// Keeps the slider's numbers within int. With first 0 and last 3907029167, c is 1 and the divisor
// 8, so lower is 0, upper 488378645 and endMod 7. Up to the threshold one unit stays one sector.
RegionScale ScaleRegion(long long first, long long last)
{
    RegionScale scale;
    if (first > kScaleThreshold || last > kScaleThreshold) {
        // last is below (c + 1) times the threshold, so last / (8 * c) stays under about a quarter
        // of it and fits an int. The floor of 1 keeps the divisor from being zero.
        const long long c = std::max(1LL, last / kScaleThreshold);
        scale.divisor = 8 * c;
        scale.startMod = first % scale.divisor;
        scale.endMod = last % scale.divisor;
    }
    scale.lower = static_cast<int>(first / scale.divisor);
    scale.upper = static_cast<int>(last / scale.divisor);
    return scale;
}

// Adding the remainder makes an unmoved lower handle give back the exact first sector, not one
// rounded down to a multiple of the divisor.
long long UnscaleStart(const RegionScale& scale, long long value)
{
    return scale.divisor == 1 ? value : value * scale.divisor + scale.startMod;
}

// Uses the end's own remainder: 488378645 * 8 + 7 gives 3907029167 again, the true last sector.
long long UnscaleEnd(const RegionScale& scale, long long value)
{
    return scale.divisor == 1 ? value : value * scale.divisor + scale.endMod;
}

SelectRegionDlg::SelectRegionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectRegionDialog"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(440, 304);
    setAutoFillBackground(true);
    QPalette body = palette();
    body.setColor(QPalette::Window, QColor(96, 96, 109));
    setPalette(body);

    auto* title = m_pTitleLabel = new QLabel;
    title->setObjectName(QStringLiteral("m_pTitleBarLabel"));
    title->setFixedHeight(30);
    title->setAlignment(Qt::AlignCenter);
    DressWhiteText(title, 12);
    auto* text = m_pTextLabel = new QLabel;
    text->setObjectName(QStringLiteral("CreateImageLabel"));
    text->setWordWrap(true);
    DressWhiteText(text, 12);

    StartingSectorSpinBox = new QLineEdit;
    StartingSectorSpinBox->setObjectName(QStringLiteral("StartingSectorSpinBox"));
    EndingSectorSpinBox = new QLineEdit;
    EndingSectorSpinBox->setObjectName(QStringLiteral("EndingSectorSpinBox"));
    auto* fields = new QGridLayout;
    auto* startLabel = m_pStartLabel = new QLabel;
    auto* endLabel = m_pEndLabel = new QLabel;
    DressWhiteText(startLabel, 12);
    DressWhiteText(endLabel, 12);
    fields->addWidget(startLabel, 0, 0);
    fields->addWidget(StartingSectorSpinBox, 0, 1);
    fields->addWidget(endLabel, 1, 0);
    fields->addWidget(EndingSectorSpinBox, 1, 1);

    auto* scaleLabel = m_pScaleLabel = new QLabel;
    DressWhiteText(scaleLabel, 12);
    m_pSpanSlider = new QxtSpanSlider(static_cast<int>(pApp.m_nImageStartSector),
                                      static_cast<int>(pApp.m_nImageEndSector), this);
    m_pSpanSlider->setObjectName(QStringLiteral("m_pSpanSlider"));
    m_pSpanSlider->setHandleMovementMode(QxtSpanSlider::NoOverlapping);
    m_pSpanSlider->setFixedHeight(18);

    CloseButton = ImagingButton(QStringLiteral("CloseButton"), {90, 22}, 12);
    RetranslateUi();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 10);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(fields);
    layout->addWidget(scaleLabel);
    layout->addWidget(m_pSpanSlider);
    layout->addStretch();
    layout->addWidget(CloseButton, 0, Qt::AlignRight);

    connect(CloseButton, &QPushButton::clicked, this, &SelectRegionDlg::OnSetRange);
    connect(m_pSpanSlider, &QxtSpanSlider::lowerValueChanged, this,
            [this](int value) { StartingSectorSpinBox->setText(QString::number(value)); });
    connect(m_pSpanSlider, &QxtSpanSlider::upperValueChanged, this,
            [this](int value) { EndingSectorSpinBox->setText(QString::number(value)); });
    // A typed number moves its handle but stays as typed: the slider, which
    // keeps its handles in order, must not write its own value back into the
    // field being typed in. The range is checked when the field is left.
    const auto follow = [this](QLineEdit* field, void (QxtSpanSlider::*set)(int)) {
        // textEdited fires for typing only, so the slider's setText calls do not come back here.
        // An empty or oversized number leaves the handle where it is.
        connect(field, &QLineEdit::textEdited, this, [this, set](const QString& text) {
            bool ok = false;
            const int value = text.toInt(&ok);
            if (!ok)
                return;
            const QSignalBlocker quiet(m_pSpanSlider);
            (m_pSpanSlider->*set)(value);
        });
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            // Typing sets isModified and setText clears it, so values that came from the slider
            // are not checked here. A hidden dialog raises no message.
            if (field->isModified() && isVisible()) {
                // Cleared before the check, so a second editingFinished raised while CheckRange is
                // still running finds nothing to do.
                field->setModified(false);
                CheckRange();
            }
        });
    };
    follow(StartingSectorSpinBox, &QxtSpanSlider::setLowerValue);
    follow(EndingSectorSpinBox, &QxtSpanSlider::setUpperValue);
}

void SelectRegionDlg::RetranslateUi()
{
    setWindowTitle(pApp.m_nEdition == 32 ? tr("Zuderaz Photo Recovery") : tr("Zuderaz Data Recovery"));
    m_pTitleLabel->setText(tr("Select Region"));
    m_pTextLabel->setText(QStringLiteral("<p><b>%1</b></p><p>%2</p>")
                              .arg(tr("Select Range to Create Image."),
                                   tr("Select Starting &amp; Ending Sector OR Select Range on Scale below.")));
    m_pStartLabel->setText(tr("Starting Sector"));
    m_pEndLabel->setText(tr("Ending Sector"));
    m_pScaleLabel->setText(tr("Range Selection Scale"));
    CloseButton->setText(tr("Close"));
}

void SelectRegionDlg::changeEvent(QEvent* event)
{
    // CloseButton is the last widget the constructor makes, so once it is set, the labels
    // RetranslateUi writes to exist as well.
    if (event->type() == QEvent::LanguageChange && CloseButton)
        RetranslateUi();
    QDialog::changeEvent(event);
}

void SelectRegionDlg::SelectRegion()
{
    // The fields show the source's first and last sector, both imaged; the
    // source's end is the sector after its last.
    const long long first = static_cast<long long>(pApp.m_nSourceFirstSector);
    const long long end = static_cast<long long>(pApp.m_nSourceLastSector);
    // The max keeps the last sector from falling before the first when the source is empty.
    m_scale = ScaleRegion(first, std::max(first, end - 1));
    pApp.m_bRegionScaled = m_scale.divisor != 1 ? 1 : 0;
    // Stores c, not the divisor: 8 becomes 1 and 16 becomes 2. An unscaled range also gives 1, so
    // m_bRegionScaled must tell the two apart.
    pApp.m_nRegionScale = static_cast<int>(m_scale.divisor / 8 > 0 ? m_scale.divisor / 8 : 1);
    pApp.m_nRegionLowerBound = static_cast<unsigned long long>(m_scale.lower);
    pApp.m_nRegionUpperBound = static_cast<unsigned long long>(m_scale.upper);
    m_pSpanSlider->SetInitialSettings(m_scale.lower, m_scale.upper);
    m_pSpanSlider->setRange(m_scale.lower, m_scale.upper);
    StartingSectorSpinBox->setText(QString::number(m_scale.lower));
    EndingSectorSpinBox->setText(QString::number(m_scale.upper));
}

// Compares in scaled units, as the fields show them; equal start and end pass. A bad range brings
// a warning and puts fields and slider back to the full range, so ValidRange can go on without
// looking at the result.
bool SelectRegionDlg::CheckRange()
{
    const QString startText = StartingSectorSpinBox->text().trimmed();
    const QString endText = EndingSectorSpinBox->text().trimmed();
    bool valid = AllDigits(startText) && AllDigits(endText) && !startText.isEmpty() && !endText.isEmpty();
    const long long start = startText.toLongLong();
    const long long end = endText.toLongLong();
    if (valid)
        valid = start <= end && start >= m_scale.lower && end <= m_scale.upper;
    if (!valid) {
        pApp.ShowMessage(2, tr("Invalid range selected."),
                         tr("In case of invalid range, complete sectors will be selected by default."));
        StartingSectorSpinBox->setText(QString::number(m_scale.lower));
        EndingSectorSpinBox->setText(QString::number(m_scale.upper));
        m_pSpanSlider->SetInitialSettings(m_scale.lower, m_scale.upper);
        m_pSpanSlider->update();
    }
    return valid;
}

bool SelectRegionDlg::ValidRange()
{
    pApp.m_bSourceClicked = 0;
    CheckRange();
    pApp.m_nImageStartSector =
        static_cast<unsigned long long>(UnscaleStart(m_scale, StartingSectorSpinBox->text().toLongLong()));
    // The last sector shown is imaged too: the range ends after it.
    pApp.m_nImageEndSector =
        static_cast<unsigned long long>(UnscaleEnd(m_scale, EndingSectorSpinBox->text().toLongLong()) + 1);
    return true;
}

void SelectRegionDlg::OnSetRange()
{
    ValidRange();
    // Set before close(), so closeEvent does not check and store the range a second time.
    m_bConfirmed = true;
    close();
}

void SelectRegionDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape closes as the window system's close does, confirming the range;
    // Return presses nothing.
    if (event->key() == Qt::Key_Escape)
        close();
    // QDialog's handler is not called, as it would click the default button on Return. Accepting
    // the event also keeps the key from reaching the parent.
    event->accept();
}

void SelectRegionDlg::closeEvent(QCloseEvent* event)
{
    if (!m_bConfirmed)
        ValidRange();
    // Reset for the next opening, where a close without the button must store the range again.
    m_bConfirmed = false;
    QDialog::closeEvent(event);
}
