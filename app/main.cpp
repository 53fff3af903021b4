// Program entry. Without arguments: the application object, the main window
// and the message loop; only the program name is passed on, so that the
// toolkit interprets no command line. With arguments: a command, run without
// a window (see commandline.h).
#include "app/benchapplication.h"
#include "app/commandline.h"
#include "app/startup.h"

int main(int argc, char** argv)
{
    if (commandline::wantsCommand(argc))
        return commandline::run(argc, argv);
    int toolkitArgc = 1;
    char* programOnly[] = {argv[0], nullptr};
    BenchApplication app(toolkitArgc, programOnly);
    const auto form = startMainWindow();
    const int result = app.exec();
    Form1 = nullptr;
    return result;
}
