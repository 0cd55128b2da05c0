/* The floor of kinroll's start-up: a dynamically linked C program that does
   what its start must and no more. It puts the terminal in raw mode, reads
   the record file whole, and draws the title frame in one write: the
   alternate screen, a blue box of 80x25 cells and the text the harness
   waits for; then it waits for a key, as kinroll does. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios saved, raw;
  int terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  int fd = open("kinroll.fls", O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) return 1;
  char* records = malloc((size_t)status.st_size + 1);
  if (records == NULL || read(fd, records, (size_t)status.st_size + 1) != status.st_size) return 1;
  close(fd);
  static char frame[8192];
  size_t used = 0;
  used +=
      (size_t)snprintf(frame + used, sizeof frame - used, "\33[?1049h\33[?7l\33[?25l\33[44;97m");
  for (int row = 1; row <= 25; ++row) {
    used += (size_t)snprintf(frame + used, sizeof frame - used, "\33[%d;1H%80s", row, "");
  }
  used += (size_t)snprintf(frame + used, sizeof frame - used, "\33[12;34HKINROLL %.8s", records);
  used += (size_t)snprintf(frame + used, sizeof frame - used, "\33[23;20HPress Any Key");
  if (write(STDOUT_FILENO, frame, used) != (ssize_t)used) return 1;
  char key;
  ssize_t got = read(STDIN_FILENO, &key, 1);
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  free(records);
  return got == 1 ? 0 : 1;
}
