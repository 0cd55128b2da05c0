/* Runs a command and writes its peak resident memory, in KiB, from the
   rusage of its end: peak_memory FIGURE_FILE COMMAND [ARGUMENT...]. The
   command is forked from this small program, not from the harness, because
   the peak a child reports includes the pages it had before its exec. The
   exit status is the command's, or 128 + the signal that ended it. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: peak_memory FIGURE_FILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return 126;
  FILE* figure = fopen(argv[1], "w");
  if (!figure || fprintf(figure, "%ld\n", usage.ru_maxrss) < 0 || fclose(figure) != 0) return 126;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
