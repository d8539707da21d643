// The peer of the reader's start-up: the smallest Qt program that shows an HTML page from a file,
// a QTextBrowser in a window of its own, WIDTH x HEIGHT at (X, Y). It shows the page until it is
// ended; what is timed from outside is how long after its start the page is on the screen.
//
//   textbrowser_peer PAGE WIDTH HEIGHT [X Y]
#include <QApplication>
#include <QTextBrowser>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: textbrowser_peer PAGE WIDTH HEIGHT [X Y]\n", stderr);
        return 2;
    }
    QTextBrowser browser;
    browser.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    browser.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 6) browser.move(std::atoi(argv[4]), std::atoi(argv[5]));
    browser.show();
    return QApplication::exec();
}
