#include "app/application.h"
#include "app/first_frame_exit.h"
#include "app/startup_work.h"
#include "ui/common/bundled_files.h"

int main(int argc, char *argv[])
{
    app::FirstFrameExit::mark("main");
    // Begun first, so that it runs while the toolkit starts.
    app::StartupWork startupWork;
    ui::addBundledPlugins();
    app::Application application(argc, argv, &startupWork);
    app::FirstFrameExit::mark("application");
    return application.run();
}
