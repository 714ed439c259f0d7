#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "frontend/window/gl_choice.h"

namespace host {

bool SoftwareGlRenderer(const char* name) {
  const std::string_view renderer(name);
  for (const std::string_view cpu :
       {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR", "lavapipe"}) {
    if (renderer.find(cpu) != std::string_view::npos) return true;
  }
  return false;
}

GlChoice SignsOfNoGpu(const char* driDirectory) {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "0") != 0 &&
      std::strcmp(forced, "false") != 0) {
    return {false, "LIBGL_ALWAYS_SOFTWARE is set"};
  }
#ifdef _WIN32
  // Windows always has Direct3D, which SDL's renderer takes there.
  (void)driDirectory;
  return {true, "Direct3D on Windows"};
#else
  // Every GPU driver that Mesa or a vendor ships for X and Wayland gives a
  // render node; without one that opens, GL can only run on the CPU.
  bool renderNode = false;
  if (DIR* dri = opendir(driDirectory)) {
    while (const dirent* entry = readdir(dri)) {
      if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
      const std::string path = std::string(driDirectory) + "/" + entry->d_name;
      const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0) {
        close(fd);
        renderNode = true;
        break;
      }
    }
    closedir(dri);
  }
  if (!renderNode) return {false, std::string("no GPU render node in ") + driDirectory};
  return {false, {}};
#endif
}

}  // namespace host
