/* A Windows lesson program for the end-to-end test through Wine: appends its
 * own path, its command line, the ANSI code page and whether it can open
 * data.txt beside itself to started.txt in its current directory, then ends.
 * The path is in the ANSI code page, as a lesson of the course sees it. With
 * window.txt beside itself it then shows a window titled "lesson" and stays
 * until that is closed. Built with mingw-w64 by the test itself. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show)
{
    (void)previous;
    (void)show;
    char self[MAX_PATH];
    if (!GetModuleFileNameA(NULL, self, sizeof self))
        return 2;
    char beside[MAX_PATH + 16];
    strcpy(beside, self);
    char *slash = strrchr(beside, '\\');
    strcpy(slash ? slash + 1 : beside, "data.txt");
    FILE *data = fopen(beside, "r");
    if (data)
        fclose(data);
    FILE *f = fopen("started.txt", "a");
    if (!f)
        return 3;
    fprintf(f, "%s\t%s\t%u\t%d\n", self, command, GetACP(), data != NULL);
    fclose(f);

    strcpy(slash ? slash + 1 : beside, "window.txt");
    if (GetFileAttributesA(beside) == INVALID_FILE_ATTRIBUTES)
        return 0;
    HWND window = CreateWindowA(
        "STATIC", "lesson", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400, 320, 200, NULL, NULL, instance, NULL);
    if (!window)
        return 4;
    MSG message;
    while (IsWindow(window) && GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
