/*
 * Puts the window's command line options into WindowSettings in two steps. AddWindowOptions
 * registers them, with flags and the frame log bound straight to the settings and the other values
 * kept as text; once the command line is parsed, ReadWindowOptions checks those texts and stores
 * the results. It stops at the first mistake, so settings read before it are already changed.
 */
#include "frontend/window/window_options.h"

#include "frontend/base/option_reading.h"

namespace host {

void AddWindowOptions(CLI::App& app, WindowSettings& settings, WindowOptions& given) {
  OptionGroup group(app, "window");
  group.Flag("--vsync", settings.vsync);
  group.Value("--aspect", given.aspectText);
  // The option itself is kept beside its text, so that reading can tell a scale that was given
  // from none.
  given.scale = group.Value("--scale", given.scaleText);
  group.Value("--filter", given.filterText);
  group.Flag("--fullscreen", settings.fullscreen);
  group.Flag("--no-linger", settings.noLinger);
  group.Value("--renderer", given.rendererText);
  given.frameLog = group.Value("--frame-log", settings.frameLog);
}

Status ReadWindowOptions(const WindowOptions& given, WindowSettings& settings) {
  if (Status status = NeedsName(given.frameLog, settings.frameLog, "file"); !status.ok()) {
    return status;
  }
  // Without --scale the number in the settings stands; the text is read just when the option was
  // given, and must lie within 1 to 16.
  if (Given(given.scale)) {
    std::uint64_t scale = 0;
    if (Status status = ReadNumber("--scale", given.scaleText, 1, 16, scale); !status.ok()) {
      return status;
    }
    settings.scale = static_cast<int>(scale);
  }
  if (Status status = Choose<capture::Aspect>(
          "--aspect", given.aspectText,
          {{"4:3", capture::Aspect::kFourThree}, {"square", capture::Aspect::kSquare}},
          settings.aspect);
      !status.ok()) {
    return status;
  }
  if (Status status = Choose<capture::Filter>("--filter", given.filterText,
                                              {{"sharp", capture::Filter::kSharp},
                                               {"nearest", capture::Filter::kNearest},
                                               {"linear", capture::Filter::kLinear},
                                               {"crt", capture::Filter::kCrt}},
                                              settings.filter);
      !status.ok()) {
    return status;
  }
  return Choose<Renderer>("--renderer", given.rendererText,
                          {{"auto", Renderer::kAuto},
                           {"software", Renderer::kSoftware},
                           {"accelerated", Renderer::kAccelerated}},
                          settings.renderer);
}

}  // namespace host
