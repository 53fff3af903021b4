// Saves a picture of the whole X screen, or of one window, as a PNG, once
// what it shows has settled: grabs until three grabs in a row are equal and
// show more than the bare root window, or until the time is up.
//
//     grabscreen OUTPUT.png [TIMEOUT_SECONDS [WINDOW_ID]]
//
// WINDOW_ID is the X window's id (decimal, or hexadecimal with 0x, as
// xdotool and xwininfo print it); the picture is the window's frame alone.
//
// Exits 0 when a settled picture was saved, 1 when the time ran out (the last
// grab is saved anyway), 2 on bad arguments or an unwritable file.
#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

// The root window is one colour (or a fine two-colour pattern); a mapped
// window brings in colours of its own.
bool showsMoreThanRoot(const QImage& image)
{
    QRgb first = image.pixel(0, 0);
    QRgb second = first;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb p = image.pixel(x, y);
            if (p == first || p == second)
                continue;
            if (second == first)
                second = p;
            else
                return true;
        }
    }
    return false;
}

QImage grab(WId window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
        QImage::Format_RGB32);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: grabscreen OUTPUT.png [TIMEOUT_SECONDS [WINDOW_ID]]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int timeoutMs = argc >= 3 ? int(std::atof(argv[2]) * 1000) : 20000;
    bool isId = true;
    const WId window = argc == 4 ? QByteArray(argv[3]).toULongLong(&isId, 0) : 0;
    if (!isId) {
        std::fprintf(stderr, "grabscreen: %s is no window id\n", argv[3]);
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    QImage previous = grab(window);
    int equalInARow = 0;
    while (equalInARow < 2 && clock.elapsed() < timeoutMs) {
        QThread::msleep(300);
        const QImage current = grab(window);
        equalInARow = current == previous && showsMoreThanRoot(current) ? equalInARow + 1 : 0;
        previous = current;
    }
    const bool settled = equalInARow >= 2;
    if (!previous.save(output, "PNG")) {
        std::fprintf(stderr, "grabscreen: cannot write %s\n", argv[1]);
        return 2;
    }
    return settled ? 0 : 1;
}
