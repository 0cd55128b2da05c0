/* The floor of the start-up figures: a dynamically linked C program that
   writes the text the harness waits for, and nothing else. */
#include <unistd.h>

int main(void) {
  static const char text[] = "Press Any Key";
  return write(STDOUT_FILENO, text, sizeof text - 1) < 0;
}
