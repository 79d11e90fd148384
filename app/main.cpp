#include "app/application.h"
#include "app/first_frame_exit.h"

int main(int argc, char *argv[])
{
    FirstFrameExit::mark("main");
    app::Application application(argc, argv);
    FirstFrameExit::mark("application");
    return application.run();
}
