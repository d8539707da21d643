// pagivox: the reader. Until its windows exist it shows the demo book's first page as a picture.
#include <QApplication>
#include <QLabel>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::fprintf(stderr, "pagivox: the reader window is not built yet; use pagivox-tool render\n");
    return 1;
}
