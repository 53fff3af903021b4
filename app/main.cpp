// Program entry. Without arguments: the application object, the main window
// and the message loop; only the program name is passed on, so that the
// toolkit interprets no command line. With arguments: a command, run without
// a window (see commandline.h).
#include "app/benchapplication.h"
#include "app/commandline.h"
#include "frmfft/frmfft.h"

#include <memory>

int main(int argc, char** argv)
{
    if (commandline::wantsCommand(argc))
        return commandline::run(argc, argv);
    int toolkitArgc = 1;
    char* programOnly[] = {argv[0], nullptr};
    BenchApplication app(toolkitArgc, programOnly);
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
