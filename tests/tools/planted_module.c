/* A stand-in for a module planted where the program must never load one: when
   loaded, it leaves a file named "planted-module-ran" in the current folder. */
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void Planted(void) {
  const int fd = open("planted-module-ran", O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) close(fd);
}

void* VorlundCreateWindowHost(void) {
  return 0;
}
