/* A pager started on an 80x25 pseudo-terminal, given COUNT steps once its first screen is
 * there, then ended on SIGTERM: run under callgrind with COUNT 0 and COUNT n, the difference
 * of the two counts over n is the instructions of one step. Each step waits for the pager's
 * output and then for QUIET milliseconds without any (STEP_QUIET_MS, 150 by default; under
 * valgrind a step takes milliseconds). Cursor keys are sent as the terminal sends them in the
 * pager's keypad mode.
 *
 * Usage: stepper down|up|pgdn|pgup COUNT FIRST_MARKER LAST_MARKER PROGRAM [ARGS...] */
#define _GNU_SOURCE
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static int master = -1;
static char seen[1 << 21];
static size_t length = 0;
static int applicationKeys = 0; /* DECCKM: cursor keys as ESC O x */

/* Reads what comes within waitMillis; 0 when nothing came, -1 when the pager's side closed. */
static int ReadSome(int waitMillis) {
  struct pollfd pf = {master, POLLIN, 0};
  if (poll(&pf, 1, waitMillis) <= 0) return 0;
  char buffer[65536];
  ssize_t n = read(master, buffer, sizeof buffer);
  if (n <= 0) return -1;
  if (length + (size_t)n >= sizeof seen) length = 0;
  memcpy(seen + length, buffer, (size_t)n);
  length += (size_t)n;
  /* The last keypad mode set wins. */
  for (ssize_t i = 0; i + 4 < n; ++i)
    if (memcmp(buffer + i, "\x1b[?1", 4) == 0 && (buffer[i + 4] == 'h' || buffer[i + 4] == 'l'))
      applicationKeys = buffer[i + 4] == 'h';
  return 1;
}

static int Seen(const char* text) {
  return memmem(seen, length, text, strlen(text)) != NULL;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: stepper down|up|pgdn|pgup COUNT FIRST LAST PROGRAM [ARGS...]\n");
    return 64;
  }
  const char* key = argv[1];
  int count = atoi(argv[2]);
  const char* quietText = getenv("STEP_QUIET_MS");
  int quiet = quietText != NULL && atoi(quietText) > 0 ? atoi(quietText) : 150;
  struct winsize ws = {25, 80, 0, 0};
  pid_t pid = forkpty(&master, NULL, NULL, &ws);
  if (pid < 0) return 2;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LESSHISTFILE", "-", 1);
    unsetenv("LESS");
    unsetenv("LC_ALL");
    execvp(argv[5], argv + 5);
    _exit(127);
  }
  double start = Now();
  while (!(Seen(argv[3]) && Seen(argv[4]))) {
    if (Now() - start > 120000 || ReadSome(100) < 0) {
      fprintf(stderr, "stepper: no first screen\n");
      kill(pid, SIGKILL);
      return 1;
    }
  }
  while (ReadSome(quiet) > 0) {
  }
  for (int i = 0; i < count; ++i) {
    char bytes[8];
    if (strcmp(key, "down") == 0 || strcmp(key, "up") == 0)
      snprintf(bytes, sizeof bytes, "\x1b%c%c", applicationKeys ? 'O' : '[',
               key[0] == 'd' ? 'B' : 'A');
    else
      snprintf(bytes, sizeof bytes, "\x1b[%c~", strcmp(key, "pgdn") == 0 ? '6' : '5');
    if (write(master, bytes, strlen(bytes)) < 0) return 1;
    double sent = Now();
    while (ReadSome(100) == 0 && Now() - sent < 10000) {
    }
    while (ReadSome(quiet) > 0) {
    }
  }
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) ReadSome(50);
  close(master);
  return 0;
}
