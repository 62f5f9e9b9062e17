/*
 * Lets the user teach the program a file type from sample files. Chosen files pass through
 * ValidExtension, which appends the good ones to m_lstSamples and signals each one into the
 * visible list. AddNewHeaderAdvancedWay then reads the start of every sample, looks for a byte run
 * that enough of them share, and stores it as a user signature with the chosen group and size. The
 * sample list, the list widget and the counter describe the same set and are cleared together. At
 * least 10 samples must be collected before the last step does any work.
 */
#include "recovery/preferences/AddHeaderAdvancedWdgt.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preferences/ManuallyAddHeaderWdgt.h"
#include "recovery/preferences/UserSignatures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("AddHeaderAdvancedWdgt", text);
}

// The form's own texts are looked up under a different context from the messages in Tr. A string
// moved from one helper to the other loses its translation, since the lookup uses context and
// source text together.
QString FormText(const char* text)
{
    return QCoreApplication::translate("AdvancedAddHeader", text);
}

// The text goes into HTML unescaped, so a translation containing < or & is read as markup.
QString White(const QString& text)
{
    return QStringLiteral("<html><body><span style=\" color:#ffffff;\">%1</span></body></html>").arg(text);
}

// Takes what follows the last dot of the file name, without the dot: "a.tar.gz" gives "gz" and
// ".profile" gives "profile". A name with no dot, or one ending in a dot, gives an empty string.
QString ExtensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QStringList ChooseFiles(QWidget* parent)
{
    const QString start = pApp.m_nBootMode == 32 ? QStringLiteral("/Volumes/") : QStringLiteral("/home");
    return QFileDialog::getOpenFileNames(parent, Tr("Select one or more files to open"), start);
}

}  // namespace

// Replaceable hook for the file picker. OnAdd calls it without a check, so it must hold a
// callable, and an empty list from it means nothing was chosen.
std::function<QStringList(QWidget*)> AddHeaderAdvancedWdgt::s_chooseFiles = ChooseFiles;

AddHeaderAdvancedWdgt::AddHeaderAdvancedWdgt(QWidget* parent)
    : QWidget(parent),
      label(new QLabel(this)),
      listWidget(new QListWidget(this)),
      AddButton(new QPushButton(this)),
      ResetButton(new QPushButton(this)),
      label_3(new QLabel(this)),
      GroupComboBox(new QComboBox(this)),
      label_2(new QLabel(this)),
      lineEdit(new QLineEdit(this)),
      comboBox(new QComboBox(this))
{
    setObjectName(QStringLiteral("AdvancedAddHeader"));
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    AddButton->setObjectName(QStringLiteral("AddButton"));
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    label_3->setObjectName(QStringLiteral("label_3"));
    GroupComboBox->setObjectName(QStringLiteral("GroupComboBox"));
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setWordWrap(true);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setFocusPolicy(Qt::ClickFocus);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : std::initializer_list<QWidget*>{label, AddButton, ResetButton, label_3, label_2})
        w->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    // Texts and label fonts must be set before the layout runs, because the label heights are
    // fitted to them.
    RetranslateUi();
    SetFixedSizeWidget();
    connect(ResetButton, &QPushButton::clicked, this, &AddHeaderAdvancedWdgt::OnReset);
    connect(AddButton, &QPushButton::clicked, this, &AddHeaderAdvancedWdgt::OnAdd);
    connect(this, &AddHeaderAdvancedWdgt::AddItemInListWidget, this, &AddHeaderAdvancedWdgt::EnterItemInListWidget);
    OnInitialSettings();
}

void AddHeaderAdvancedWdgt::RetranslateUi()
{
    label->setText(White(FormText("To add a new file type add 10 or more sample files using 'Add' button. The "
                                  "software will identify the file signature for you.")));
    AddButton->setText(FormText("Add"));
    ResetButton->setText(FormText("Reset"));
    label_3->setText(White(FormText("Select Group:")));
    label_2->setText(White(FormText("Put  Average File Size:")));
}

// Lays out two columns below the instruction, and runs again after each language change.
void AddHeaderAdvancedWdgt::SetFixedSizeWidget()
{
    // The instruction and the labels of the right column are as tall as
    // their wrapped texts need; what lies below them moves down.
    label->setMinimumHeight(0);
    // Zero height is only a starting point for the fit. The minimum is cleared first because a
    // minimum left from an earlier, longer text would keep the label from shrinking.
    label->setGeometry(6, 2, 413, 0);
    FitHeightToText(label);
    const int top = label->geometry().bottom() + 4;
    listWidget->setGeometry(6, top, 260, 124);
    AddButton->setGeometry(6, top + 132, 72, 20);
    ResetButton->setGeometry(86, top + 132, 72, 20);
    // y is the running top of the right column. If both labels stay 20 high, it goes from top to
    // top + 21, to top + 55 after the group box, and ends at top + 76.
    int y = top;
    for (QLabel* text : {label_3, label_2}) {
        text->setMinimumHeight(0);
        text->setGeometry(278, y, 140, 20);
        FitHeightToText(text);
        y = text->geometry().bottom() + 2;
        if (text == label_3) {
            GroupComboBox->setGeometry(278, y, 140, 24);
            y += 34;
        }
    }
    lineEdit->setGeometry(278, y, 70, 22);
    comboBox->setGeometry(354, y - 1, 64, 24);
    // The height follows the taller column: the buttons end at top + 152 and the unit box at y +
    // 23. With top = 50 and y = 126 the candidates are 208, 210 and 154, so the widget is 210
    // high.
    setFixedSize(425, std::max({208, top + 160, y + 28}));
}

// Rebuilds both boxes from translated entries, so any earlier choice is lost: the unit returns to
// MB at index 1. OnReset relies on that order of units.
void AddHeaderAdvancedWdgt::FillLists()
{
    GroupComboBox->clear();
    GroupComboBox->addItems(EditionGroupEntries());
    comboBox->clear();
    comboBox->addItems({Tr("KB"), Tr("MB")});
    comboBox->setCurrentIndex(1);
}

void AddHeaderAdvancedWdgt::OnInitialSettings()
{
    FillLists();
    lineEdit->setText(QStringLiteral("5"));
    listWidget->clear();
    m_lstSamples.clear();
    m_nSampleCount = 0;
    lineEdit->setValidator(new QIntValidator(lineEdit));
    // Seven characters still admit 9999999, so the upper size limit has to be checked again when
    // the entry is built.
    lineEdit->setMaxLength(7);
    for (QWidget* w : std::initializer_list<QWidget*>{GroupComboBox, comboBox, lineEdit})
        w->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    lineEdit->setStyleSheet(QStringLiteral("QLineEdit{ border: 2px;border-radius: 5px;}"));
    const QString buttonStyle = QStringLiteral(
        "QPushButton{border-image: url(:/images/Preferences/img_MediumSmall.png)}QPushButton:hover { border-image: "
        "url(:/images/Preferences/img_MediumSmall.png)}QPushButton:pressed { border-image: "
        "url(:/images/Preferences/img_MediumSmall.png);}");
    AddButton->setStyleSheet(buttonStyle);
    ResetButton->setStyleSheet(buttonStyle);
    listWidget->setStyleSheet(pApp.m_strScrollBarStyle);
}

// Returns to the first group and 5 MB and forgets the samples. It leaves the box entries, styles
// and validator alone, which is why it can run repeatedly.
void AddHeaderAdvancedWdgt::OnReset()
{
    GroupComboBox->setCurrentIndex(0);
    comboBox->setCurrentIndex(1);
    lineEdit->setText(QStringLiteral("5"));
    m_lstSamples.clear();
    listWidget->clear();
    m_nSampleCount = 0;
    listWidget->update();
}

// Puts the newest file on top, so the rows run opposite to m_lstSamples, whose first element sets
// the extension.
void AddHeaderAdvancedWdgt::EnterItemInListWidget(const QString path)
{
    listWidget->insertItem(0, QFileInfo(path).fileName());
    listWidget->doItemsLayout();
    ++m_nSampleCount;
}

// Compares contents, not paths, so a copy under another name counts as a duplicate. Returns 1 for
// equal, 0 for different and -1 when either file can't be read.
int AddHeaderAdvancedWdgt::CheckDuplicate(const QString& one, const QString& other)
{
    QFile a(one);
    QFile b(other);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return -1;
    if (a.size() != b.size())
        return 0;
    for (;;) {
        const QByteArray left = a.read(65536);
        const QByteArray right = b.read(65536);
        // The sizes were equal, so unequal blocks, or an empty block before the end, mean a failed
        // read rather than a difference.
        if (left.size() != right.size() || (left.isEmpty() && !a.atEnd()))
            return -1;
        if (left != right)
            return 0;
        if (left.isEmpty())
            return 1;
    }
}

// Filters a batch and returns the union of the refusal bits for all its files. One file can set
// several: a 100-byte file with the wrong extension sets both Mismatch and TooSmall. Accepted
// files join m_lstSamples at once, so a second copy in the same batch is caught too.
int AddHeaderAdvancedWdgt::ValidExtension(const QStringList& files)
{
    int refused = 0;
    QString reference = m_lstSamples.isEmpty() ? QString() : ExtensionOf(m_lstSamples.first());
    bool acceptedInBatch = false;
    bool haveReference = !m_lstSamples.isEmpty();
    for (const QString& path : files) {
        const QFileInfo info(path);
        const bool bundle = info.isDir() && (path.endsWith(QLatin1String(".app")) || path.endsWith(QLatin1String(".bundle")));
        int flags = 0;
        if (haveReference) {
            // The comparison is exact until this batch has accepted a file, and ignores case from
            // then on. With "jpg" as reference, the batch x.JPG, y.jpg, z.JPG loses x and keeps y
            // and z.
            const Qt::CaseSensitivity sensitivity = acceptedInBatch ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (ExtensionOf(path).compare(reference, sensitivity) != 0)
                flags |= Mismatch;
        }
        if (bundle)
            flags |= Bundle;
        // Folders and missing paths stop here, before any content is read. A folder that is no
        // bundle and has no mismatch is skipped without a bit, so it causes no message.
        if (!info.isFile()) {
            refused |= flags;
            continue;
        }
        for (const QString& sample : m_lstSamples) {
            const int same = CheckDuplicate(path, sample);
            if (same == 1)
                flags |= Duplicate;
            if (same < 0)
                flags |= Unreadable;
            // Only "different" lets the search go on; the first duplicate or read failure settles
            // it.
            if (same != 0)
                break;
        }
        if (info.size() < 256)
            flags |= TooSmall;
        refused |= flags;
        if (flags)
            continue;
        m_lstSamples.append(path);
        // With an empty list the first accepted file sets the extension for the rest of the batch.
        if (!haveReference) {
            reference = ExtensionOf(path);
            haveReference = true;
        }
        acceptedInBatch = true;
        // The connected slot belongs to this same object, so the row is added before the loop goes
        // on.
        emit AddItemInListWidget(path);
    }
    return refused;
}

void AddHeaderAdvancedWdgt::OnAdd()
{
    const QStringList files = s_chooseFiles(this);
    if (files.isEmpty())
        return;
    // Accepted files are already listed when the messages appear. Each kind of refusal is reported
    // once per batch, however many files it hit.
    const int refused = ValidExtension(files);
    if (refused & Mismatch)
        pApp.ShowMessage(2, Tr("Some files can't be processed because of file extension mismatch."), 1);
    if (refused & Duplicate)
        pApp.ShowMessage(2, Tr("Some files can't be processed because they already exist in the list."), 1);
    if (refused & TooSmall)
        pApp.ShowMessage(2, Tr("Some files can't be processed because their size is less than 256 bytes."), 1);
    if (refused & Bundle)
        pApp.ShowMessage(2, Tr("The item you are trying to add is a bundle (folder that seems like a file) and can't "
                               "be added"), 1);
    if (refused & Unreadable)
        pApp.ShowMessage(2, Tr("Some files can't be processed because they could not be read."), 1);
}

// Returns the number of bytes read, which may be less than size near the end of the file, or -1 on
// failure. The buffer must have room for size bytes.
int AddHeaderAdvancedWdgt::ReadDisk(const QString& path, unsigned long offset, unsigned char* buffer, unsigned int size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(offset)))
        return -1;
    const qint64 read = file.read(reinterpret_cast<char*>(buffer), size);
    return read < 0 ? -1 : int(read);
}

// Searches the first 16 bytes for a run of 8 down to 3 bytes found at the same offset in enough
// headers. Longer runs are tried first within each header, then lower offsets. Outputs are written
// only on success, and the run always ends within the 16 bytes, so the offset is at most 13.
bool AddHeaderAdvancedWdgt::FindSignature(const QList<QByteArray>& headers, QByteArray* signature, int* offset)
{
    const int n = headers.size();
    // Integer division rounds down: 10 headers need 7 matches, 11 also need 7, and 12 need 8.
    const int threshold = n * 70 / 100;
    for (int r = 0; r < n; ++r) {
        for (int w = 8; w >= 3; --w) {
            for (int o = 0; o <= 16 - w; ++o) {
                const QByteArray window = headers[r].mid(o, w);
                // Skips runs cut short by a small header and runs of zero bytes only, which would
                // match padding in unrelated files.
                if (window.size() < w || window.count('\0') == w)
                    continue;
                int count = 0;
                // Counting can start at r: a run shared with an earlier header was already tried
                // from there, with at least as many matches, and failed.
                for (int j = r; j < n; ++j)
                    if (headers[j].mid(o, w) == window)
                        ++count;
                if (count >= threshold && count > 0) {
                    *signature = window;
                    *offset = o;
                    return true;
                }
            }
        }
    }
    return false;
}

// Returns true only if the signature was appended. Finding no signature clears the samples, while
// the size, extension and confirmation exits keep them so the user can try again.
bool AddHeaderAdvancedWdgt::AddNewHeaderAdvancedWay()
{
    if (m_lstSamples.size() < 10) {
        pApp.ShowMessage(2, QStringLiteral("%1 ").arg(10 - m_lstSamples.size()) + Tr("more sample files required."),
                         Tr("You need to provide at least 10 sample files to add a new file header."));
        return false;
    }
    QList<QByteArray> headers;
    for (const QString& sample : m_lstSamples) {
        unsigned char buffer[100] = {};
        const int read = ReadDisk(sample, 0, buffer, sizeof buffer);
        // Keeps 16 of the bytes read; the zeroed buffer pads a shorter file. Unreadable samples
        // are left out, so the 70 percent is taken of the headers actually read.
        if (read >= 0)
            headers.append(QByteArray(reinterpret_cast<const char*>(buffer), 16));
    }
    QByteArray signature;
    int offset = 0;
    if (!FindSignature(headers, &signature, &offset)) {
        pApp.ShowMessage(2, Tr("No Signature Found"), 1);
        OnReset();
        return false;
    }
    // The unit is recognised by its translated text, which works because FillLists refills the box
    // when the language changes.
    const unsigned long long sizeKB = SizeInKB(lineEdit->text(), comboBox->currentText() == Tr("MB"));
    if (sizeKB == 0) {
        pApp.m_nAddHeaderStatus = 1;
        return false;
    }
    // 2097152 KB is 2 GB. The limit also ensures that the later cast to quint32 loses nothing.
    if (sizeKB > 2097152) {
        pApp.m_nAddHeaderStatus = 3;
        return false;
    }
    const QString extension = ExtensionOf(m_lstSamples.first());
    if (extension.isEmpty())
        return false;
    if (!HeaderAlreadyAddedConfirmed(extension, this))
        return false;
    SignatureFile::UserSignature entry;
    entry.name = extension + QStringLiteral(" File");
    entry.extension = extension;
    entry.offset = quint32(offset);
    entry.signature = signature;
    entry.maxSizeKB = quint32(sizeKB);
    // The group is passed on as a row index, so the box must keep the order of
    // EditionGroupEntries.
    entry.category = quint8(CategoryOfGroupEntry(GroupComboBox->currentIndex()));
    return AppendUserSignature(entry);
}

void AddHeaderAdvancedWdgt::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // New texts come before the layout, which measures them. Refilling the boxes resets group
        // and unit, but the samples and the typed size stay.
        RetranslateUi();
        FillLists();
        SetFixedSizeWidget();
    }
    QWidget::changeEvent(event);
}
