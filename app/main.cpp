// Program entry: the application object, the main window, the message loop.
// The program takes no arguments; only the program name is passed on, so that
// the toolkit interprets no command line either.
#include "app/benchapplication.h"
#include "frmfft/frmfft.h"

#include <memory>

int main(int, char** argv)
{
    int argc = 1;
    char* programOnly[] = {argv[0], nullptr};
    BenchApplication app(argc, programOnly);
    const auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    Form1->show();
    // Without a window manager a window is not activated by being shown, and
    // the first cycle runs at the first activation.
    Form1->activateWindow();
    const int result = app.exec();
    Form1 = nullptr;
    return result;
}
