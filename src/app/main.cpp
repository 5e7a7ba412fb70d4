// Zorvane: a desktop library of technotes.
#include "Application.h"
#include "Forms.h"
#include "TAboutBox.h"
#include "TfrmMain.h"
#include "TfrmResult.h"
#include "TfrmSearch.h"
#include "ToolbarImages.h"


#include <cstdio>

namespace {

bool displayAvailable()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace zorvane;
    if (!displayAvailable()) {
        std::fputs("zorvane: no graphical display (DISPLAY is not set).\n"
                   "Run it on a desktop, or under a virtual X server: xvfb-run -a ./zorvane\n",
                   stderr);
        return 1;
    }
    Application application(argc, argv);
    Application::setWindowIcon(programIcon());
    // Lets the desktop match the windows to the installed launcher.
    Application::setDesktopFileName(QStringLiteral("zorvane"));
    frmMain = new TfrmMain;
    AboutBox = new TAboutBox(frmMain);
    frmSearch = new TfrmSearch(frmMain);
    frmResult = new TfrmResult(executableDirectory(), frmMain);
    frmMain->show();
    const int code = application.exec();
    delete frmMain;
    return code;
}
