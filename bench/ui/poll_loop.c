/* The floor for a 5 ms tick: a bare program that sleeps in poll() for 5 ms
   per iteration and does nothing else. */
#include <poll.h>

int main(void) {
  for (;;) poll(0, 0, 5);
}
