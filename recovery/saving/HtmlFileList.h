#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

struct tagNTDIR;

// The HTML file list of a scan: the page head copied from its template, one
// script statement per folder of the found-entry tree (pre-order from the
// root) with the folder's files, sizes, kinds and dates, then the page tail
// with its placeholders filled. Every text in the script is a JSON string
// literal, so no name read from a disk can end the string or the script.
namespace HtmlFileList {

// A folder's name as a step of the list's paths: whole, but for the
// backslash, which joins the steps (a blank in its place). Names are
// otherwise written as they are: the page's script takes a line's fields
// from its end, so a "*" in a name stays part of it.
QString PathStep(QString name);
// `text` as a JSON string literal that is also safe inside a <script>
// element ("<" as \u003c, line and paragraph separators escaped).
QByteArray ScriptString(const QString& text);
// The date text of an entry as the result views show it: 10 creation, 20
// modification; "--" without one.
QString GetDateString(const tagNTDIR& entry, int which, bool japanese);

// The whole page into `path`; false when it cannot be written. `summary`
// and `supportLink` fill the tail's placeholders.
bool Write(const QString& path, const QString& headTemplate, const QString& tailTemplate, const tagNTDIR* root,
           const QString& summary, const QString& supportLink);

// The save-file picker of the export; tests replace it. It gets the window
// and the proposed file name and returns the chosen file, empty when cancelled.
using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;
void SetFileChooser(FileChooser chooser);
QString ChooseFile(QWidget* parent, const QString& proposed);

}
