// The preview helper beside the program: shows the one file it is given in
// a window of its own and ends when that window is closed. Found files are
// often damaged; a decoder that fails on one takes down this process only,
// never the results window.
#include "platform/desktop/QuickLookViewer.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (!OpenQuickLookViewer(QApplication::arguments().mid(1)))
        return 2;
    return QApplication::exec();
}
