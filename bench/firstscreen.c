/* Time to the first screen, taken by a plain C driver that does nothing but read: the
 * program starts on an 80x25 pseudo-terminal and the clock stops when its output holds both
 * marker texts (the document's first line and a text of the screen's bottom row). No
 * terminal emulator runs in between, so the figure is the program's own.
 *
 * Usage: firstscreen RUNS FIRST_MARKER LAST_MARKER PROGRAM [ARGS...]
 * Output: "first_c_ms MEDIAN", "first_c_min_ms FASTEST" (the steadier figure on a busy
 * machine) and "run_cpu_ms MEDIAN" (CPU time of a start, first screen and end). */
#define _GNU_SOURCE
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static int Compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

/* One start: the milliseconds to both markers, or -1 when they never came; *cpu gets the
 * CPU milliseconds of the whole run (start, first screen and the end on SIGTERM), which a
 * busy machine disturbs far less than the wall clock. */
static double OneRun(char** argv, const char* first, const char* last, double* cpu) {
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  double start = Now();
  pid_t pid = forkpty(&master, NULL, NULL, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    execvp(argv[0], argv);
    _exit(127);
  }
  static char seen[1 << 20];
  size_t length = 0;
  double took = -1;
  while (took < 0 && Now() - start < 10000) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(master, seen + length, sizeof seen - 1 - length);
    if (n <= 0) break;
    length += (size_t)n;
    seen[length] = '\0';
    if (memmem(seen, length, first, strlen(first)) && memmem(seen, length, last, strlen(last)))
      took = Now() - start;
    if (length >= sizeof seen - 1) length = 0;
  }
  kill(pid, SIGTERM);
  /* Drain until the program has gone, so that it never blocks on a full terminal. */
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char drain[4096];
      if (read(master, drain, sizeof drain) <= 0) break;
    } else if (wait4(pid, NULL, WNOHANG, &usage) == pid) {
      pid = -1;
      break;
    }
  }
  if (pid > 0) wait4(pid, NULL, 0, &usage);
  *cpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  close(master);
  return took;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: firstscreen RUNS FIRST_MARKER LAST_MARKER PROGRAM [ARGS...]\n");
    return 64;
  }
  int runs = atoi(argv[1]);
  if (runs < 1) runs = 1;
  double* times = calloc((size_t)runs, sizeof *times);
  double* cpus = calloc((size_t)runs, sizeof *cpus);
  int good = 0;
  for (int i = 0; i < runs; ++i) {
    double cpu = 0;
    double t = OneRun(argv + 4, argv[2], argv[3], &cpu);
    if (t >= 0) {
      cpus[good] = cpu;
      times[good++] = t;
    }
  }
  if (good == 0) {
    fprintf(stderr, "firstscreen: the markers never appeared\n");
    return 1;
  }
  qsort(times, (size_t)good, sizeof *times, Compare);
  qsort(cpus, (size_t)good, sizeof *cpus, Compare);
  printf("first_c_ms %.3f\nfirst_c_min_ms %.3f\nrun_cpu_ms %.3f\n", times[good / 2], times[0],
         cpus[good / 2]);
  free(times);
  free(cpus);
  return 0;
}
