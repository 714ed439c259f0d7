// What `--renderer auto` takes: the accelerated path only where OpenGL runs
// on a GPU. A GL driver once loaded keeps its memory (Mesa's software
// rasteriser maps LLVM, tens of megabytes) for the whole run, so the choice
// is made without loading one in this process: from the signs that there is
// no GPU, and otherwise from a probe in a short-lived child process.
#pragma once

#include <string>

namespace host {

struct GlChoice {
  bool accelerated = false;
  std::string reason;  // why, for --summary: "no GPU render node in /dev/dri", ...
};

// The signs alone: LIBGL_ALWAYS_SOFTWARE set, or no render node that opens
// in `driDirectory`. Empty reason: no sign, the probe decides.
GlChoice SignsOfNoGpu(const char* driDirectory = "/dev/dri");

// Call before SDL's video subsystem starts, with its hints set: the probe
// forks, and the child opens the display itself, makes a GL context, reads
// the GL renderer's name and ends; it has `timeoutMs` to answer.
GlChoice ChooseAutoRenderer(int timeoutMs = 3000);

// Whether a GL renderer's name (GL_RENDERER) is one that runs on the CPU.
bool SoftwareGlRenderer(const char* name);

}  // namespace host
