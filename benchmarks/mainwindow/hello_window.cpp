// The peer of the start-up benchmark: the smallest Qt Widgets program that shows a window of the
// main window's size, so the comparison prices what Tonvale adds to Qt's own start.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(204, 231);
    window.show();
    return QApplication::exec();
}
