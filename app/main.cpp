// Program entry. Without arguments: the application object, the main window
// and the message loop; only the program name is passed on, so that the
// toolkit interprets no command line. With a recording's file name alone,
// the same, and the Signal window opens on the file. With other arguments: a
// command, run without a window (see commandline.h).
#include "app/benchapplication.h"
#include "app/commandline.h"
#include "app/startup.h"

int main(int argc, char** argv)
{
    if (commandline::wantsCommand(argc, argv))
        return commandline::run(argc, argv);
    const QString recording = commandline::recordingToOpen(argc, argv);
    int toolkitArgc = 1;
    char* programOnly[] = {argv[0], nullptr};
    BenchApplication app(toolkitArgc, programOnly);
    const auto form = startMainWindow(recording);
    const int result = app.exec();
    Form1 = nullptr;
    return result;
}
