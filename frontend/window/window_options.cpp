#include "frontend/window/window_options.h"

#include "frontend/base/option_reading.h"

namespace host {

void AddWindowOptions(CLI::App& app, WindowSettings& settings, WindowOptions& given) {
  CLI::Option_group& group = *app.add_option_group("window");
  AddFlag(group, "--vsync", settings.vsync);
  AddValue(group, "--aspect", given.aspectText);
  given.scale = AddValue(group, "--scale", given.scaleText);
  AddValue(group, "--filter", given.filterText);
  AddFlag(group, "--fullscreen", settings.fullscreen);
  AddFlag(group, "--no-linger", settings.noLinger);
  AddValue(group, "--renderer", given.rendererText);
  given.frameLog = AddValue(group, "--frame-log", settings.frameLog);
}

Status ReadWindowOptions(const WindowOptions& given, WindowSettings& settings) {
  if (Status status = NeedsName(given.frameLog, settings.frameLog, "file"); !status.ok()) {
    return status;
  }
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
