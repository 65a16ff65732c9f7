// The peer of the start-up benchmark: the smallest Qt Widgets program that shows a window of the
// main window's size, so the comparison prices what Tonvale adds to Qt's own start. With
// --greeting the window also shows one line of text, the smallest program that pays for the font
// database as every window with a caption does.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(204, 231);
    if (QApplication::arguments().contains(QStringLiteral("--greeting")))
        (new QLabel(QStringLiteral("Hello, world"), &window))->move(10, 10);
    window.show();
    return QApplication::exec();
}
