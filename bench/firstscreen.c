/* Time to the first screen, taken by a plain C driver that does nothing but read: the
 * program starts on an 80x25 pseudo-terminal and the clock stops when its output holds both
 * marker texts (the document's first line and a text of the screen's bottom row). No
 * terminal emulator runs in between, so the figure is the program's own.
 *
 * Usage: firstscreen RUNS NAME FIRST_MARKER LAST_MARKER [-C DIR] PROGRAM [ARGS...]
 *                    [";;" NAME FIRST_MARKER LAST_MARKER [-C DIR] PROGRAM [ARGS...]]...
 * The programs take turns, one start each, RUNS times over, so that a busy machine slows
 * them alike; -C starts that program in DIR.
 * Output, per program: "NAME first_c_ms MEDIAN", "NAME first_c_min_ms FASTEST" (the steadier
 * figure on a busy machine), "NAME run_cpu_ms MEDIAN" (CPU time of a start, its first screen
 * and its end on SIGTERM) and "NAME faults MEDIAN" (the page faults of that run). */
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

struct Program {
  const char* name;
  const char* first;
  const char* last;
  const char* directory; /* NULL: the driver's own */
  char** argv;
  double* times;
  double* cpus;
  double* faults;
  int good;
};

/* One start: the milliseconds to both markers, or -1 when they never came; *cpu gets the
 * CPU milliseconds of the whole run (start, first screen and the end on SIGTERM), which a
 * busy machine disturbs far less than the wall clock. */
static double OneRun(const struct Program* p, double* cpu, double* faults) {
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  double start = Now();
  pid_t pid = forkpty(&master, NULL, NULL, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    if (p->directory != NULL && chdir(p->directory) != 0) _exit(126);
    execvp(p->argv[0], p->argv);
    _exit(127);
  }
  static char seen[1 << 20];
  size_t length = 0;
  double took = -1;
  while (took < 0 && Now() - start < 10000) {
    struct pollfd pf = {master, POLLIN, 0};
    if (poll(&pf, 1, 100) <= 0) continue;
    ssize_t n = read(master, seen + length, sizeof seen - 1 - length);
    if (n <= 0) break;
    length += (size_t)n;
    seen[length] = '\0';
    if (memmem(seen, length, p->first, strlen(p->first)) &&
        memmem(seen, length, p->last, strlen(p->last)))
      took = Now() - start;
    if (length >= sizeof seen - 1) length = 0;
  }
  kill(pid, SIGTERM);
  /* Drain until the program has gone, so that it never blocks on a full terminal. */
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  for (;;) {
    struct pollfd pf = {master, POLLIN, 0};
    if (poll(&pf, 1, 50) > 0) {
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
  *faults = (double)usage.ru_minflt;
  close(master);
  return took;
}

static void Usage(void) {
  fprintf(stderr,
          "usage: firstscreen RUNS NAME FIRST LAST [-C DIR] PROGRAM [ARGS...] [;; NAME ...]\n");
  exit(64);
}

int main(int argc, char** argv) {
  if (argc < 6) Usage();
  int runs = atoi(argv[1]);
  if (runs < 1) runs = 1;
  struct Program programs[16];
  int count = 0;
  for (int i = 2; i < argc;) {
    if (count == 16 || argc - i < 4) Usage();
    struct Program* p = &programs[count++];
    memset(p, 0, sizeof *p);
    p->name = argv[i];
    p->first = argv[i + 1];
    p->last = argv[i + 2];
    i += 3;
    if (strcmp(argv[i], "-C") == 0) {
      if (i + 2 >= argc) Usage();
      p->directory = argv[i + 1];
      i += 2;
    }
    p->argv = argv + i;
    while (i < argc && strcmp(argv[i], ";;") != 0) ++i;
    if (i < argc) argv[i++] = NULL; /* the program's arguments end here */
    p->times = calloc((size_t)runs, sizeof *p->times);
    p->cpus = calloc((size_t)runs, sizeof *p->cpus);
    p->faults = calloc((size_t)runs, sizeof *p->faults);
  }
  for (int run = 0; run < runs; ++run) {
    for (int k = 0; k < count; ++k) {
      struct Program* p = &programs[k];
      double cpu = 0, faults = 0;
      double t = OneRun(p, &cpu, &faults);
      if (t >= 0) {
        p->cpus[p->good] = cpu;
        p->faults[p->good] = faults;
        p->times[p->good++] = t;
      }
    }
  }
  int failed = 0;
  for (int k = 0; k < count; ++k) {
    struct Program* p = &programs[k];
    if (p->good == 0) {
      fprintf(stderr, "firstscreen: %s: the markers never appeared\n", p->name);
      failed = 1;
      continue;
    }
    qsort(p->times, (size_t)p->good, sizeof *p->times, Compare);
    qsort(p->cpus, (size_t)p->good, sizeof *p->cpus, Compare);
    qsort(p->faults, (size_t)p->good, sizeof *p->faults, Compare);
    printf("%s first_c_ms %.3f\n%s first_c_min_ms %.3f\n%s run_cpu_ms %.3f\n%s faults %.0f\n",
           p->name, p->times[p->good / 2], p->name, p->times[0], p->name, p->cpus[p->good / 2],
           p->name, p->faults[p->good / 2]);
    free(p->times);
    free(p->cpus);
    free(p->faults);
  }
  return failed;
}
