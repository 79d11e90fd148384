/* A Windows lesson program for the end-to-end test through Wine: appends its
 * own path and command line to started.txt in its current directory, then ends.
 * Built with mingw-w64 by the test itself. */
#include <stdio.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show)
{
    (void)instance;
    (void)previous;
    (void)show;
    char self[MAX_PATH];
    if (!GetModuleFileNameA(NULL, self, sizeof self))
        return 2;
    FILE *f = fopen("started.txt", "a");
    if (!f)
        return 3;
    fprintf(f, "%s\t%s\n", self, command);
    fclose(f);
    return 0;
}
