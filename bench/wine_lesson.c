/* The Windows lesson of the Wine start-up benchmark: maps a window titled
 * vl-bench-wine-lesson at once and runs until it is closed. Built with
 * mingw-w64 by bench/wine_start.py. */
#include <windows.h>

static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show)
{
    (void)previous;
    (void)command;
    WNDCLASSA c = {0};
    c.lpfnWndProc = proc;
    c.hInstance = instance;
    c.lpszClassName = "vl_bench_lesson";
    c.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassA(&c);
    HWND window = CreateWindowA("vl_bench_lesson", "vl-bench-wine-lesson", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
        CW_USEDEFAULT, 320, 200, NULL, NULL, instance, NULL);
    ShowWindow(window, show);
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
