/*
 * Builds the form on which a user describes a file signature, checks what was typed and appends it
 * to the user signatures. The constructor creates the widgets, then sets texts, geometry and input
 * limits in that order, because the geometry is measured from the texts. On adding, the header
 * text passes a layout check and is turned into bytes, and the size is brought to KB before its
 * range is tested. A language change runs texts, lists and geometry again.
 */
#include "recovery/preferences/ManuallyAddHeaderWdgt.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preferences/UserSignatures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// Context of the list entries and the refusals; the page's own labels use the context in FormText.
// A text that a context lacks comes back in English.
QString Tr(const char* text)
{
    return QCoreApplication::translate("ManuallyAddHeaderWdgt", text);
}

QString FormText(const char* text)
{
    return QCoreApplication::translate("ManuallyAddHeader", text);
}

QString White(const QString& text)
{
    return QStringLiteral("<html><body><span style=\" color:#ffffff;\">%1</span></body></html>").arg(text);
}

bool IsHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    label->setWordWrap(true);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setStyleSheet(QStringLiteral("QLineEdit{ border: 2px;border-radius: 5px;}"));
    return edit;
}

}  // namespace

// The order is a contract with CategoryOfGroupEntry, which knows an entry only by its index: an
// entry added or moved here needs the same change there.
QStringList EditionGroupEntries()
{
    if (pApp.m_nEdition == 32)
        return {Tr("Photos"), Tr("Audio"), Tr("Video")};
    return {Tr("Application Files"), Tr("Document"), Tr("Video"), Tr("Text"),
            Tr("Audio"),             Tr("Photos"),   Tr("Archive"), Tr("Miscellaneous")};
}

// In the full list the code is the index plus one, so Audio at index 4 is 5. The short list of
// edition 32 keeps those codes through a table: Audio at index 1 is again 5. An index outside the
// list, such as the -1 of a combo box with no choice, gives 0.
int CategoryOfGroupEntry(int index)
{
    if (pApp.m_nEdition == 32) {
        static const int kPhotoCodes[] = {6, 5, 3};
        return index >= 0 && index < 3 ? kPhotoCodes[index] : 0;
    }
    return index >= 0 && index < 8 ? index + 1 : 0;
}

// Text that is no number gives 0, which AddNewHeader refuses through its lower limit of 1. For
// example, 5 with megabytes set gives 5120.
unsigned long long SizeInKB(const QString& number, bool megabytes)
{
    bool ok = false;
    const unsigned long long value = number.toULongLong(&ok);
    if (!ok)
        return 0;
    return megabytes ? value * 1024 : value;
}

ManuallyAddHeaderWdgt::ManuallyAddHeaderWdgt(QWidget* parent)
    : QWidget(parent),
      SignatureLabel(MakeLabel(this, "SignatureLabel")),
      line(new QFrame(this)),
      label_2(MakeLabel(this, "label_2")),
      SoftwareNameLineEdit(MakeEdit(this, "SoftwareNameLineEdit")),
      label_4(MakeLabel(this, "label_4")),
      FileExtensionLineEdit(MakeEdit(this, "FileExtensionLineEdit")),
      label_3(MakeLabel(this, "label_3")),
      GroupComboBox(new QComboBox(this)),
      label_5(MakeLabel(this, "label_5")),
      MaxFileSizeLineEdit(MakeEdit(this, "MaxFileSizeLineEdit")),
      SizeComboBox(new QComboBox(this)),
      label_7(MakeLabel(this, "label_7")),
      HeaderLineEdit(MakeEdit(this, "HeaderLineEdit")),
      label_9(MakeLabel(this, "label_9")),
      AtOffsetLineEdit(MakeEdit(this, "AtOffsetLineEdit"))
{
    setObjectName(QStringLiteral("ManuallyAddHeader"));
    SignatureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    GroupComboBox->setObjectName(QStringLiteral("GroupComboBox"));
    SizeComboBox->setObjectName(QStringLiteral("SizeComboBox"));
    RetranslateUi();
    SetFixedSizeWidget();
    AddHeaderInitManually();
}

void ManuallyAddHeaderWdgt::RetranslateUi()
{
    SignatureLabel->setText(QStringLiteral("<html><body><p><span style=\" color:#ffffff;\"><br/>%1</span></p>"
                                           "<p><span style=\" color:#ffffff;\">%2</span></p></body></html>")
                                .arg(FormText("Specify signature by entering header (maximum of 8 bytes - Ex: 01 ff "
                                              "0c d1 f4 00 03 05) in hexadecimal format."),
                                     FormText("Also specify its corresponding offset (between 0 and 511) in decimal "
                                              "format.")));
    label_2->setText(White(FormText("Software Name")));
    label_4->setText(White(FormText("File Extension")));
    label_3->setText(White(FormText("Group")));
    label_5->setText(White(FormText("Max File Size")));
    label_7->setText(White(FormText("Header (in hexadecimal)")));
    label_9->setText(White(FormText("At offset (in decimal)")));
    SoftwareNameLineEdit->clear();
}

void ManuallyAddHeaderWdgt::SetFixedSizeWidget()
{
    // Rows as tall as their wrapped labels need; the page grows below its
    // usual height only where a language's texts need the room.
    constexpr int kLabelX = 158, kFieldX = 290, kLabelWidth = 130, kRow = 33;
    QLabel* labels[] = {label_2, label_4, label_3, label_5, label_7, label_9};
    QWidget* fields[] = {SoftwareNameLineEdit, FileExtensionLineEdit, GroupComboBox, MaxFileSizeLineEdit,
                         HeaderLineEdit, AtOffsetLineEdit};
    int y = 8;
    // Labels and fields pair by index. A label left at 28 high gives a row of max(33, 32) = 33 and
    // puts a line edit 3 below the row's top; one that grew to 45 gives a row of 49 and moves the
    // edit 11 down, centred on its label.
    for (int i = 0; i < 6; ++i) {
        labels[i]->setMinimumHeight(0);
        labels[i]->setGeometry(kLabelX, y, kLabelWidth, 28);
        if (labels[i]->wordWrap())
            FitHeightToText(labels[i]);
        const int row = qMax(kRow, labels[i]->height() + 4);
        const int fieldHeight = qobject_cast<QComboBox*>(fields[i]) ? 24 : 22;
        const int fieldY = y + qMax(0, (labels[i]->height() - fieldHeight) / 2);
        fields[i]->setGeometry(kFieldX, fieldY, fields[i] == MaxFileSizeLineEdit ? 70 : 130, fieldHeight);
        // The size edit shares its row with the unit list: 70 + 4 + 56 makes the 130 of the other
        // fields.
        if (fields[i] == MaxFileSizeLineEdit)
            SizeComboBox->setGeometry(kFieldX + 74, fieldY - 1, 56, 24);
        y += row;
    }
    SignatureLabel->setMinimumHeight(0);
    SignatureLabel->setGeometry(4, 4, 141, 0);
    FitHeightToText(SignatureLabel);
    // Six rows of at least 33 end at 8 + 198 = 206 or lower, so the page is never less than 210
    // high.
    const int height = std::max({208, y + 4, SignatureLabel->height() + 8});
    setFixedSize(425, height);
    line->setGeometry(148, 6, 4, height - 12);
}

// Refilling selects the first entry of both lists, so a choice made before a language change is
// lost. The unit list must still be refilled, because AddNewHeader compares its text with the
// translated MB.
void ManuallyAddHeaderWdgt::FillLists()
{
    GroupComboBox->clear();
    GroupComboBox->addItems(EditionGroupEntries());
    SizeComboBox->clear();
    SizeComboBox->addItems({Tr("KB"), Tr("MB")});
}

void ManuallyAddHeaderWdgt::AddHeaderInitManually()
{
    MaxFileSizeLineEdit->setValidator(new QIntValidator(MaxFileSizeLineEdit));
    MaxFileSizeLineEdit->setMaxLength(7);
    FileExtensionLineEdit->setMaxLength(10);
    HeaderLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f ]+")), HeaderLineEdit));
    // Eight two-digit groups and the seven blanks between them: 8 * 2 + 7 = 23. The validator
    // admits the characters only; their layout is checked on adding.
    HeaderLineEdit->setMaxLength(23);
    AtOffsetLineEdit->setValidator(new QIntValidator(0, 511, AtOffsetLineEdit));
    setTabOrder(SoftwareNameLineEdit, FileExtensionLineEdit);
    setTabOrder(FileExtensionLineEdit, MaxFileSizeLineEdit);
    setTabOrder(MaxFileSizeLineEdit, HeaderLineEdit);
    setTabOrder(HeaderLineEdit, AtOffsetLineEdit);
    FillLists();
    if (pApp.IsBigSurBootable()) {
        GroupComboBox->setStyleSheet(pApp.m_strComboBoxStyle);
        SizeComboBox->setStyleSheet(pApp.m_strComboBoxStyle);
    }
}

void ManuallyAddHeaderWdgt::OnInitialSettings()
{
    GroupComboBox->setCurrentIndex(0);
    SizeComboBox->setCurrentIndex(0);
    for (QLineEdit* edit : {SoftwareNameLineEdit, FileExtensionLineEdit, MaxFileSizeLineEdit, HeaderLineEdit,
                            AtOffsetLineEdit})
        edit->clear();
}

// Places 2, 5, 8 and so on must hold blanks and the rest digits, so 01 ff passes and 01ff fails at
// its third character. Texts of one or two characters need digits alone. An empty text is not
// reported here, as AddNewHeader treats it as a missing entry.
bool ManuallyAddHeaderWdgt::ValidateHeaderEntry(const QString& text)
{
    if (text.isEmpty())
        return false;
    // A final blank lifts the digit test for the whole text: 01 f followed by a blank passes, and
    // HeaderBytes reads its last group as 0f. The blanks at every third place are still required.
    const bool endsWithBlank = text.endsWith(QLatin1Char(' '));
    for (int i = 0; i < text.size(); ++i) {
        if (text.size() >= 3 && i % 3 == 2) {
            if (text[i] != QLatin1Char(' '))
                return true;
        } else if (!endsWithBlank && !IsHexDigit(text[i])) {
            return true;
        }
    }
    return false;
}

QByteArray ManuallyAddHeaderWdgt::HeaderBytes(const QString& typed)
{
    // Blanks after the last group are no bytes the person typed: a header
    // ending in blanks is what stands before them.
    QString text = typed;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    QByteArray bytes;
    // Steps by three whatever stands between the groups, so the layout should have been checked
    // first. The last group may be a single digit.
    for (int start = 0; start < text.size() && bytes.size() < 15; start += 3) {
        const QString group = text.mid(start, 2);
        // A group that opens with a blank stands for the byte 20 (hex): 01, four blanks and ff
        // give 01 20 ff.
        if (group[0] == QLatin1Char(' ')) {
            bytes.append(char(0x20));
            continue;
        }
        int value = 0;
        for (QChar c : group)
            if (IsHexDigit(c))
                value = value * 16 + QString(c).toInt(nullptr, 16);
        bytes.append(char(value));
    }
    return bytes;
}

// Only the first failure is reported: a missing entry comes before a size out of range, and that
// before a badly laid out header. Nothing is appended until these checks have passed.
bool ManuallyAddHeaderWdgt::AddNewHeader()
{
    const bool broken = ValidateHeaderEntry(HeaderLineEdit->text());
    const unsigned long long sizeKB =
        SizeInKB(MaxFileSizeLineEdit->text(), SizeComboBox->currentText() == Tr("MB"));
    QString refusal;
    int lines = 1;
    bool empty = false;
    for (QLineEdit* edit : {SoftwareNameLineEdit, FileExtensionLineEdit, MaxFileSizeLineEdit, HeaderLineEdit,
                            AtOffsetLineEdit})
        empty = empty || edit->text().isEmpty();
    // A header of blanks alone holds no byte.
    empty = empty || HeaderBytes(HeaderLineEdit->text()).isEmpty();
    if (empty) {
        refusal = Tr("Please fill all the entries");
    } else if (sizeKB < 1 || sizeKB > 2097152) {
        // 2097152 KB is 2048 * 1024, so 2048 in MB just passes and 2049 does not. The limit also
        // lets the size fit the quint32 of the record.
        refusal = Tr("Please enter file size between 1 KB and 2048 MB");
    } else if (broken) {
        refusal = Tr("Invalid format of header.\nFollow instructions in left pane.");
        lines = 2;
    }
    if (!refusal.isEmpty()) {
        pApp.ShowMessage(2, refusal, lines);
        // The user has been told already: QPreferencesMainWindow::OnAddNewHeaderClicked has no
        // message for 4, so no second one follows.
        pApp.m_nAddHeaderStatus = 4;
        show();
        return false;
    }
    if (!HeaderAlreadyAddedConfirmed(FileExtensionLineEdit->text(), this)) {
        show();
        return false;
    }
    SignatureFile::UserSignature entry;
    entry.name = SoftwareNameLineEdit->text();
    entry.extension = FileExtensionLineEdit->text();
    entry.offset = AtOffsetLineEdit->text().toUInt();
    entry.signature = HeaderBytes(HeaderLineEdit->text());
    entry.maxSizeKB = static_cast<quint32>(sizeKB);
    entry.category = static_cast<quint8>(CategoryOfGroupEntry(GroupComboBox->currentIndex()));
    return AppendUserSignature(entry);
}

// A key that no child has taken stops here, except Escape, which goes on to the parent widget.
void ManuallyAddHeaderWdgt::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        event->ignore();
    else
        event->accept();
}

void ManuallyAddHeaderWdgt::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
        FillLists();
        SetFixedSizeWidget();
    }
    QWidget::changeEvent(event);
}
