/* The same dialogue in plain C stdio: what a user could write instead. Built
 * with RUN_PAUSE_BY_FORK, it runs the pause as parite does, by fork and exec
 * of /bin/sh -c pause, where glibc's system() spawns without copying the
 * process. */
#include <stdio.h>
#include <stdlib.h>
#ifdef RUN_PAUSE_BY_FORK
#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

/* The program's own texts, from the one table. */
#define TEXT(name, text) char const name[] = text;
#include "../src/texts.h"
#undef TEXT

static void run_pause(void)
{
#ifdef RUN_PAUSE_BY_FORK
    pid_t const child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", "pause", (char*)NULL);
        _exit(127);
    }
    while (child > 0 && waitpid(child, NULL, 0) == -1 && errno == EINTR) {
    }
#else
    system("pause");
#endif
}

int main(void)
{
    int number = 0;
    fputs(prompt, stdout);
    fflush(stdout);
    if (scanf("%d", &number) != 1) {
        number = 0;
    }
    fputs((number & 1) != 0 ? odd : even, stdout);
    fputs("\n", stdout);
    fflush(stdout);
    fputs("\n", stdout);
    fflush(stdout);
    run_pause();
    return 0;
}
