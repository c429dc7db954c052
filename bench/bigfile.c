/* A pager on a big file, taken by a plain C driver that does nothing but read: the program
 * starts on an 80x25 pseudo-terminal, the first clock stops when its output holds both
 * first-screen markers, then the End key is sent and the second clock stops when the output
 * holds the end marker; then the quit key, and the peak resident memory of the run.
 *
 * Usage: bigfile RUNS NAME FIRST LAST END_MARKER END_KEYS QUIT_KEYS PROGRAM [ARGS...]
 *                [";;" NAME ...]...
 * The programs take turns, one start each, RUNS times over, so that a busy machine slows
 * them alike. Output, per program (medians): "NAME big_first_ms", "NAME big_end_ms" (start to
 * the end shown) and "NAME big_rss_kib". */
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
  const char *name, *first, *last, *end, *endKeys, *quitKeys;
  char** argv;
  double *firsts, *ends, *rss;
  int good;
};

static char seen[1 << 22];

/* Reads until marker a (and b, when given) is in what arrived since from; the time taken, or
 * -1 after 20 seconds. */
static double WaitFor(int master, size_t* length, size_t from, const char* a, const char* b,
                      double start) {
  while (Now() - start < 20000) {
    if (memmem(seen + from, *length - from, a, strlen(a)) &&
        (b == NULL || memmem(seen + from, *length - from, b, strlen(b))))
      return Now() - start;
    struct pollfd pf = {master, POLLIN, 0};
    if (poll(&pf, 1, 100) <= 0) continue;
    if (*length >= sizeof seen - 65536) return -1;
    ssize_t n = read(master, seen + *length, 65536);
    if (n <= 0) return -1;
    *length += (size_t)n;
  }
  return -1;
}

static int OneRun(struct Program* p) {
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  double start = Now();
  pid_t pid = forkpty(&master, NULL, NULL, &ws);
  if (pid < 0) return 0;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LESSHISTFILE", "-", 1);
    unsetenv("LESS");
    unsetenv("LC_ALL");
    execvp(p->argv[0], p->argv);
    _exit(127);
  }
  size_t length = 0;
  double first = WaitFor(master, &length, 0, p->first, p->last, start);
  double end = -1;
  if (first >= 0) {
    size_t from = length;
    if (write(master, p->endKeys, strlen(p->endKeys)) < 0) first = -1;
    end = WaitFor(master, &length, from, p->end, NULL, start);
  }
  if (write(master, p->quitKeys, strlen(p->quitKeys)) < 0) {
  }
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  double quit = Now();
  for (;;) {
    struct pollfd pf = {master, POLLIN, 0};
    if (poll(&pf, 1, 50) > 0) {
      char drain[4096];
      if (read(master, drain, sizeof drain) <= 0) break;
    } else if (wait4(pid, NULL, WNOHANG, &usage) == pid) {
      pid = -1;
      break;
    } else if (Now() - quit > 2000) {
      kill(pid, SIGTERM);
    }
  }
  if (pid > 0) wait4(pid, NULL, 0, &usage);
  close(master);
  if (first < 0 || end < 0) return 0;
  p->firsts[p->good] = first;
  p->ends[p->good] = end;
  p->rss[p->good++] = (double)usage.ru_maxrss;
  return 1;
}

static void Usage(void) {
  fprintf(stderr, "usage: bigfile RUNS NAME FIRST LAST END END_KEYS QUIT_KEYS PROGRAM "
                  "[ARGS...] [;; NAME ...]\n");
  exit(64);
}

int main(int argc, char** argv) {
  if (argc < 9) Usage();
  int runs = atoi(argv[1]);
  if (runs < 1) runs = 1;
  struct Program programs[8];
  int count = 0;
  for (int i = 2; i < argc;) {
    if (count == 8 || argc - i < 7) Usage();
    struct Program* p = &programs[count++];
    memset(p, 0, sizeof *p);
    p->name = argv[i];
    p->first = argv[i + 1];
    p->last = argv[i + 2];
    p->end = argv[i + 3];
    p->endKeys = argv[i + 4];
    p->quitKeys = argv[i + 5];
    i += 6;
    p->argv = argv + i;
    while (i < argc && strcmp(argv[i], ";;") != 0) ++i;
    if (i < argc) argv[i++] = NULL;
    p->firsts = calloc((size_t)runs, sizeof(double));
    p->ends = calloc((size_t)runs, sizeof(double));
    p->rss = calloc((size_t)runs, sizeof(double));
  }
  for (int run = 0; run < runs; ++run)
    for (int k = 0; k < count; ++k) OneRun(&programs[k]);
  int failed = 0;
  for (int k = 0; k < count; ++k) {
    struct Program* p = &programs[k];
    if (p->good == 0) {
      fprintf(stderr, "bigfile: %s: the markers never appeared\n", p->name);
      failed = 1;
      continue;
    }
    qsort(p->firsts, (size_t)p->good, sizeof(double), Compare);
    qsort(p->ends, (size_t)p->good, sizeof(double), Compare);
    qsort(p->rss, (size_t)p->good, sizeof(double), Compare);
    printf("%s big_first_ms %.3f\n%s big_end_ms %.3f\n%s big_rss_kib %.0f\n", p->name,
           p->firsts[p->good / 2], p->name, p->ends[p->good / 2], p->name, p->rss[p->good / 2]);
  }
  return failed;
}
