/* Stands in for a lesson program: appends one line telling how it was started
 * to the file named by VL_RECORDER_LOG, then stays alive for VL_RECORDER_STAY_MS
 * milliseconds (0 when unset). Fields are tab-separated key=value; byte strings
 * are hex so that any path survives. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void put_hex(FILE *f, const char *s)
{
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p)
        fprintf(f, "%02x", *p);
}

int main(int argc, char **argv)
{
    const char *log = getenv("VL_RECORDER_LOG");
    if (!log)
        return 2;
    FILE *f = fopen(log, "a");
    if (!f)
        return 3;
    fprintf(f, "pid=%d\tppid=%d\tsid=%d\tpgid=%d\targc=%d", (int)getpid(), (int)getppid(), (int)getsid(0),
        (int)getpgrp(), argc);
    for (int i = 0; i < argc; ++i) {
        fprintf(f, "\targv%d=", i);
        put_hex(f, argv[i]);
    }
    char cwd[4096];
    fputs("\tcwd=", f);
    if (getcwd(cwd, sizeof cwd))
        put_hex(f, cwd);

    sigset_t mask;
    sigprocmask(SIG_BLOCK, NULL, &mask);
    fputs("\tblocked=", f);
    int first = 1;
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&mask, s) == 1) {
            fprintf(f, first ? "%d" : ",%d", s);
            first = 0;
        }
    }
    fputs("\tignored=", f);
    first = 1;
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction sa;
        if (sigaction(s, NULL, &sa) == 0 && sa.sa_handler == SIG_IGN) {
            fprintf(f, first ? "%d" : ",%d", s);
            first = 0;
        }
    }
    /* Descriptors open in us, not counting the log file and the listing itself. */
    int logfd = fileno(f);
    fputs("\tfds=", f);
    first = 1;
    DIR *d = opendir("/proc/self/fd");
    if (d) {
        int dfd = dirfd(d);
        struct dirent *e;
        while ((e = readdir(d))) {
            if (e->d_name[0] == '.')
                continue;
            int fd = atoi(e->d_name);
            if (fd == dfd || fd == logfd)
                continue;
            fprintf(f, first ? "%d" : ",%d", fd);
            first = 0;
        }
        closedir(d);
    }
    fputc('\n', f);
    fclose(f);

    const char *stay = getenv("VL_RECORDER_STAY_MS");
    long ms = stay ? atol(stay) : 0;
    if (ms > 0) {
        struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&ts, &ts) != 0) { }
    }
    return 0;
}
