// Faults of the system around a headless run: a broken pipe on standard
// output, a capture folder that fills up or disappears, closed standard
// streams, signals, resource limits, damaged and planted modules, a display
// that cannot be opened, and floods of keys in the real-time front ends. Each ends with a clear
// report and its exit code, every file left behind is complete, and no temporary file is left.
#include <dlfcn.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

#include "tests/support/media_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer reserves terabytes and reads /proc
#else
constexpr bool kSanitized = false;
#endif

const std::string kCredit = "Coded by Pilvo / Vorlund 1997\r\n";
const std::string kClosedHandleReport = "Runtime error 006 at 0000:01C6.\r\n";

// The recording formats this build makes.
std::vector<std::string> RecordingNames() {
#ifdef VORLUND_TEST_VIDEO
  return {"flight.gif", "flight.avi", "flight.mp4", "flight.mkv"};
#else
  return {"flight.gif"};
#endif
}

// Whether `path` reads back whole with the reader its extension names.
bool Decodes(const std::string& path) {
  if (path.ends_with(".png")) {
    IndexedPng image;
    return ReadIndexedPng(path, image);
  }
  if (path.ends_with(".gif")) {
    GifFile gif;
    return ReadGif(path, gif) && !gif.frames.empty();
  }
#ifdef VORLUND_TEST_VIDEO
  std::vector<VideoFrameData> frames;
  std::string error;
  return DecodeVideo(path, 1'000'000, frames, error) && !frames.empty();
#else
  return false;
#endif
}

// `dir` holds exactly `names` (no temporary file beside them), and each decodes.
void ExpectOnly(const std::string& dir, const std::vector<std::string>& names) {
  EXPECT_EQ(ListDir(dir), names);
  for (const std::string& name : names) EXPECT_TRUE(Decodes(dir + "/" + name)) << name;
}

// Every file in `dir` is a whole frame, and they are frames 1, 2, ... in turn.
void ExpectCompleteFrames(const std::string& dir) {
  const auto files = ListDir(dir);
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i], FrameName(i + 1));
    IndexedPng image;
    EXPECT_TRUE(ReadIndexedPng(dir + "/" + files[i], image)) << files[i];
  }
}

TEST(Fault, ReaderOfStandardOutputGoneIsAWriteFaultNotASignal) {
  RunSettings settings;
  settings.stdoutMode = StandardOutput::kBrokenPipe;
  const ProgramRun run = RunVorlund({"--headless", "--frames", "1"}, settings);
  EXPECT_EQ(run.exitCode, 160);
  EXPECT_EQ(run.err, "Runtime error 160 at 0000:01C6.\r\n");
}

TEST(Fault, SigpipeFromOutsideIsIgnored) {
  RunSettings settings;
  settings.duringRunAfterMs = 200;
  settings.duringRun = [](int pid) { kill(pid, SIGPIPE); };
  settings.killAfterMs = 500;
  settings.killSignal = SIGTERM;
  settings.timeoutMs = 10'000;
  const ProgramRun run = RunVorlund({"--headless"}, settings);
  EXPECT_EQ(run.exitCode, 143);
  EXPECT_EQ(run.out, "");
}

// A capture folder on a 64 KiB file system: it fills after a dozen frames.
TEST(Fault, CaptureDiskFullStopsWithCompleteFilesOnly) {
  const std::string dir = MakeTempDir();
  if (geteuid() != 0 || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "needs root to mount a small tmpfs";
  }
  const ProgramRun run = RunVorlund({"--headless", "--capture", dir});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  const auto files = ListDir(dir);
  EXPECT_GT(files.size(), 3u);
  EXPECT_NE(run.err.find(FrameName(files.size() + 1)), std::string::npos) << run.err;
  ExpectCompleteFrames(dir);
  umount(dir.c_str());
}

TEST(Fault, CaptureFolderRemovedDuringTheRun) {
  const std::string dir = MakeTempDir();
  RunSettings settings;
  settings.duringRunAfterMs = 300;
  settings.duringRun = [&dir](int) {
    // The program goes on writing; empty the folder until it can be removed.
    for (int tries = 0; tries < 1000 && rmdir(dir.c_str()) != 0; ++tries) {
      for (const auto& name : ListDir(dir)) std::remove((dir + "/" + name).c_str());
    }
  };
  settings.timeoutMs = 20'000;
  const ProgramRun run = RunVorlund({"--headless", "--capture", dir}, settings);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
  EXPECT_EQ(access(dir.c_str(), F_OK), -1);  // nothing made it come back
}

TEST(Fault, CaptureFolderThatCannotBeMadeFailsBeforeTheRun) {
  const std::string dir = MakeTempDir();
  const ProgramRun run =
      RunVorlund({"--headless", "--frames", "1", "--capture", dir + "/missing/frames"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("cannot create folder"), std::string::npos) << run.err;
  EXPECT_EQ(ListDir(dir), std::vector<std::string>{});
}

TEST(Fault, NoDisplayToOpenIsOneLineAndExitFour) {
  RunSettings settings;
  settings.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"};
  settings.timeoutMs = 20'000;
  const ProgramRun run = RunVorlund({"--frames", "1"}, settings);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_TRUE(run.err.starts_with("vorlund: ")) << run.err;
}

// --- Standard streams ---

// A stream closed at the start stays closed for the program's own output: no
// file it opens later (a recording) takes the stream's number.
TEST(Fault, ClosedStandardStreamsKeepTheirMeaningAndNeverCatchAFile) {
  struct Case {
    std::vector<int> closed;
    int exitCode;
    std::string out;
    std::string report;  // on standard error, when it is open
  };
  const Case cases[] = {
      {{0}, 0, kCredit, ""},  {{1}, 6, "", kClosedHandleReport},
      {{2}, 0, kCredit, ""},  {{1, 2}, 6, "", ""},
      {{0, 1, 2}, 6, "", ""},
  };
  for (const Case& c : cases) {
    for (const std::string& name : {std::string(), std::string("flight.gif")}) {
      std::string shown;
      for (const int fd : c.closed) shown += std::to_string(fd) + " ";
      SCOPED_TRACE("closed " + shown + name);
      const std::string dir = MakeTempDir();
      RunSettings settings;
      settings.inChild = [&c] {
        for (const int fd : c.closed) close(fd);
      };
      std::vector<std::string> args = {"--headless", "--frames", "20"};
      if (!name.empty()) args.insert(args.end(), {"--record", dir + "/" + name});
      const ProgramRun run = RunVorlund(args, settings);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      EXPECT_EQ(run.out, c.out);
      EXPECT_TRUE(run.err.starts_with(c.report)) << run.err;
      const bool errClosed = std::find(c.closed.begin(), c.closed.end(), 2) != c.closed.end();
      if (errClosed) {
        EXPECT_EQ(run.err, "");
      }
      if (!errClosed && !name.empty()) {
        EXPECT_NE(run.err.find("recorded 10 frames to"), std::string::npos) << run.err;
      }
      ExpectOnly(dir, name.empty() ? std::vector<std::string>{} : std::vector{name});
    }
  }
}

// --help and --version report a failed write as any output does.
TEST(Fault, HelpAndVersionReportAFailedWrite) {
  for (const char* option : {"--help", "--version"}) {
    for (const StandardOutput mode :
         {StandardOutput::kDevFull, StandardOutput::kClosed, StandardOutput::kBrokenPipe}) {
      SCOPED_TRACE(std::string(option) + " " + std::to_string(static_cast<int>(mode)));
      RunSettings settings;
      settings.stdoutMode = mode;
      const ProgramRun run = RunVorlund({option}, settings);
      EXPECT_EQ(run.exitCode, 3);
      EXPECT_TRUE(IsOneLine(run.err)) << run.err;
      EXPECT_TRUE(run.err.starts_with("vorlund: cannot write to standard output: ")) << run.err;
    }
  }
}

// --- Signals ---

// Every signal that ends a run finishes its recording first, and the file
// plays; the exit code is 128 + the signal.
TEST(Fault, EndingSignalsFinishTheRecording) {
  std::vector<std::pair<int, std::string>> cases;
  for (const std::string& name : RecordingNames()) {
    cases.emplace_back(SIGHUP, name);
    cases.emplace_back(SIGQUIT, name);
  }
  for (const int signal : {SIGUSR1, SIGALRM, SIGRTMIN + 1})
    cases.emplace_back(signal, "flight.gif");
  for (const auto& [signal, name] : cases) {
    SCOPED_TRACE(name + " " + std::to_string(signal));
    const std::string dir = MakeTempDir();
    RunSettings settings;
    settings.killAfterMs = 400;
    settings.killAfterFileIn = dir;  // after the recording's first frame, however slow the start
    settings.killSignal = signal;
    settings.timeoutMs = 30'000;
    const ProgramRun run = RunVorlund({"--headless", "--record", dir + "/" + name}, settings);
    EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
    EXPECT_EQ(run.out, "");
    ExpectOnly(dir, {name});
  }
}

TEST(Fault, SigHupDuringACaptureLeavesCompleteFrames) {
  const std::string dir = MakeTempDir();
  RunSettings settings;
  settings.killAfterMs = 300;
  settings.killSignal = SIGHUP;
  const ProgramRun run = RunVorlund({"--headless", "--capture", dir}, settings);
  EXPECT_EQ(run.exitCode, 129) << run.err;
  EXPECT_GT(ListDir(dir).size(), 0u);
  ExpectCompleteFrames(dir);
}

// A signal before the recording's first frame: no file, and still the signal's code.
TEST(Fault, SignalBeforeTheFirstRecordedFrameKeepsItsExitCode) {
  for (const int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string dir = MakeTempDir();
    RunSettings settings;
    settings.killAfterMs = 300;
    settings.killSignal = signal;
    const ProgramRun run = RunVorlund(
        {"--headless", "--capture-range", "100000000:", "--record", dir + "/flight.gif"}, settings);
    EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{});
  }
}

// --- Resource limits ---

// `ulimit -f`: the file-size limit is an ordinary write failure.
TEST(Fault, FileSizeLimitIsAWriteFailure) {
  struct Case {
    std::vector<std::string> args;  // DIR stands for the output folder
    rlim_t limit;                   // bytes: a frame takes about 3,800
    std::string cause;              // the error line names it
  };
  std::vector<Case> cases = {
      {{"--capture", "DIR"}, 4000, "File too large"},
      {{"--screenshot-at", "1", "--screenshot-dir", "DIR"}, 4000, "File too large"}};
  for (const std::string& name : RecordingNames()) {
    cases.push_back({{"--record", "DIR/" + name}, 64 * 1024, "File too large"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const std::string dir = MakeTempDir();
    std::vector<std::string> args = {"--headless", "--frames", "3000"};
    for (const std::string& arg : c.args) {
      args.push_back(arg.starts_with("DIR") ? dir + arg.substr(3) : arg);
    }
    RunSettings settings;
    settings.timeoutMs = 60'000;
    settings.inChild = [&c] {
      const rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    };
    const ProgramRun run = RunVorlund(args, settings);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
    if (c.args.front() == "--capture") {
      EXPECT_GT(ListDir(dir).size(), 0u);
      ExpectCompleteFrames(dir);
    } else {
      EXPECT_EQ(ListDir(dir), std::vector<std::string>{});
    }
  }
}

// No thread for the encoder (RLIMIT_NPROC, which binds only users other than
// root): one line and exit 3, nothing left, never an abort.
TEST(Fault, ThreadLimitFailsTheRecordingNotTheProcess) {
  for (const std::string& name : RecordingNames()) {
    SCOPED_TRACE(name);
    const std::string dir = MakeTempDir();
    chmod(dir.c_str(), 0777);
    RunSettings settings;
    settings.inChild = [] {
      if (geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
        _exit(125);
      }
      const rlimit limit{1, 1};
      setrlimit(RLIMIT_NPROC, &limit);
    };
    const ProgramRun run =
        RunVorlund({"--headless", "--frames", "20", "--record", dir + "/" + name}, settings);
    if (run.exitCode == 125 || run.exitCode == 127) {
      GTEST_SKIP() << "cannot run the program as another user here";
    }
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("thread"), std::string::npos) << run.err;
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{});
  }
}

// Every line of `err` is one of the program's own ("vorlund: ..."): no
// library's line (x264's "malloc of size ... failed") and no abort.
bool OnlyOwnLines(const std::string& err) {
  std::size_t start = 0;
  while (start < err.size()) {
    if (err.compare(start, 9, "vorlund: ") != 0) return false;
    const std::size_t end = err.find('\n', start);
    if (end == std::string::npos) return false;
    start = end + 1;
  }
  return !err.empty();
}

// Address-space limits from tight to loose: whatever runs out (a thread's
// stack, an encoder's buffers, the frame queue, the screenshot's upscaled
// picture, a library's mapping), each run either succeeds with files that
// decode or ends with lines of its own only and exit 1 (the PC's own memory),
// 2 (a module that cannot be mapped) or 3, leaving nothing behind; never an
// abort. The limits are where each kind has been seen to run out.
TEST(Fault, MemoryLimitsNeverAbortAndLeaveNothingHalfDone) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer cannot run under an address-space limit";
  // Where each runs out depends on the libraries' sizes: the limits sweep
  // across the whole range, from where the program just starts (reaches
  // --version, past the loader and the libraries' static set-up) to where
  // the output succeeds.
  const auto limited = [](rlim_t kib) {
    return [kib] {
      const rlimit limit{kib << 10, kib << 10};
      setrlimit(RLIMIT_AS, &limit);
    };
  };
  rlim_t startKib = 4 << 10;
  for (; startKib < 64 << 10; startKib += 64) {
    RunSettings settings;
    settings.inChild = limited(startKib);
    if (RunVorlund({"--version"}, settings).exitCode == 0) break;
  }
  struct Sweep {
    std::vector<std::string> outputs;
    rlim_t fromKib, toKib, stepKib;
  };
  std::vector<Sweep> sweeps = {{{"flight.gif", "capture", "screenshot", "raw screenshot"},
                                startKib,
                                startKib + (12 << 10),
                                256}};
#ifdef VORLUND_TEST_VIDEO
  sweeps.push_back({{"flight.avi", "flight.mp4", "flight.mkv"}, 170 << 10, 430 << 10, 20 << 10});
#endif
  int failures = 0;
  for (const Sweep& sweep : sweeps) {
    for (rlim_t kib = sweep.fromKib; kib <= sweep.toKib; kib += sweep.stepKib) {
      for (const std::string& output : sweep.outputs) {
        SCOPED_TRACE(output + " " + std::to_string(kib) + " KiB");
        const std::string dir = MakeTempDir();
        std::vector<std::string> args = {"--headless", "--frames", "20"};
        if (output == "capture") {
          args.insert(args.end(), {"--capture", dir});
        } else if (output.ends_with("screenshot")) {
          args.insert(args.end(), {"--screenshot-at", "3", "--screenshot-dir", dir});
          if (output.starts_with("raw")) args.insert(args.end(), {"--screenshot-format", "raw"});
        } else {
          args.insert(args.end(), {"--record", dir + "/" + output});
        }
        RunSettings settings;
        settings.inChild = limited(kib);
        const ProgramRun run = RunVorlund(args, settings);
        if (run.exitCode == 0) {
          for (const std::string& name : ListDir(dir)) EXPECT_TRUE(Decodes(dir + "/" + name));
          EXPECT_EQ(ListDir(dir).size(), output == "capture" ? 20u : 1u);
          continue;
        }
        ++failures;
        EXPECT_TRUE(run.exitCode >= 1 && run.exitCode <= 3) << run.exitCode << " " << run.err;
        EXPECT_TRUE(OnlyOwnLines(run.err)) << run.err;
        if (output == "capture") {
          ExpectCompleteFrames(dir);
        } else {
          EXPECT_EQ(ListDir(dir), std::vector<std::string>{}) << run.exitCode << " " << run.err;
        }
      }
    }
  }
  EXPECT_GT(failures, 0) << "no limit was tight enough to fail an output";
}

// --- Modules ---

// A copy of the program in `dir`, with no module beside it.
std::string CopyOfTheProgram(const std::string& dir) {
  std::string binary = dir + "/vorlund";
  std::filesystem::copy_file(VORLUND_BINARY, binary);
  return binary;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A damaged module beside the program is refused with one line before it is
// mapped: a truncated file would otherwise fault (SIGBUS) when first used.
TEST(Fault, DamagedModulesAreRefusedWithOneLine) {
  struct Module {
    std::string name;
    std::vector<std::string> args;  // OUT stands for the output folder
    int exitCode;
  };
  std::vector<Module> modules;
#ifdef VORLUND_TEST_VIDEO
  modules.push_back({"vorlund-video.so", {"--headless", "--record", "OUT/flight.avi"}, 2});
#endif
#ifdef VORLUND_TEST_WINDOW
  modules.push_back({"vorlund-window.so", {"--capture", "OUT/frames"}, 4});
#endif
#ifdef VORLUND_TEST_TERMINAL
  modules.push_back({"vorlund-terminal.so", {"--terminal", "--capture", "OUT/frames"}, 4});
#endif
  if (modules.empty()) GTEST_SKIP() << "this build has no modules";
  for (const Module& module : modules) {
    const std::string whole = ReadFile(std::string(VORLUND_BUILD_DIR) + "/" + module.name);
    ASSERT_GT(whole.size(), 4096u);
    struct Damage {
      const char* what;
      std::function<void(const std::string& path)> make;
    };
    const Damage damages[] = {
        {"cut in half",
         [&](const std::string& p) { WriteBytes(p, whole.substr(0, whole.size() / 2)); }},
        {"cut after its headers",
         [&](const std::string& p) { WriteBytes(p, whole.substr(0, 4096)); }},
        {"cut inside its header",
         [&](const std::string& p) { WriteBytes(p, whole.substr(0, 40)); }},
        {"empty", [](const std::string& p) { WriteBytes(p, ""); }},
        {"not ELF", [](const std::string& p) { WriteBytes(p, std::string(8192, 'x')); }},
        {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0755); }},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }},
    };
    for (const Damage& damage : damages) {
      SCOPED_TRACE(module.name + " " + damage.what);
      const std::string dir = MakeTempDir();
      const std::string out = MakeTempDir();
      RunSettings settings;
      settings.binary = CopyOfTheProgram(dir);
      settings.env = {"DISPLAY=:99999", "SDL_VIDEODRIVER=x11"};
      damage.make(dir + "/" + module.name);
      std::vector<std::string> args = {"--frames", "2"};
      for (const std::string& arg : module.args) {
        args.push_back(arg.starts_with("OUT") ? out + arg.substr(3) : arg);
      }
      const ProgramRun run = RunVorlund(args, settings);
      EXPECT_EQ(run.exitCode, module.exitCode) << run.err;
      EXPECT_TRUE(IsOneLine(run.err)) << run.err;
      EXPECT_NE(run.err.find(module.name), std::string::npos) << run.err;
      EXPECT_EQ(ListDir(out), std::vector<std::string>{});
    }
  }
}

// A module of another build, or a shared object that is no module of this
// program, is refused as a damaged one is: one line naming the file and the
// reason, before anything is written.
TEST(Fault, ModulesOfAnotherInterfaceAreRefusedWithOneLine) {
  struct Case {
    std::string module;             // the name it is planted under
    std::string standIn;            // what is planted
    std::vector<std::string> args;  // OUT stands for the output folder
    int exitCode;
    std::string reason;
  };
  const std::string standIns = VORLUND_STAND_INS;
  const std::vector<std::string> video = {"--headless", "--record", "OUT/flight.avi"};
  const std::string nextVideo = standIns + "/video_next_interface.so";
  const std::string nextFrontEnd = standIns + "/front_end_next_interface.so";
  const std::string otherKind = standIns + "/video_of_another_kind.so";
  const std::string newer = "built for another version of the program";
  const std::vector<std::string> window = {"--capture", "OUT/frames"};
  const std::vector<std::string> terminal = {"--terminal", "--capture", "OUT/frames"};
  std::vector<Case> cases;
#ifdef VORLUND_TEST_VIDEO
  cases.push_back({"vorlund-video.so", nextVideo, video, 2, newer});
  cases.push_back({"vorlund-video.so", otherKind, video, 2, "not a module of this kind"});
  cases.push_back(
      {"vorlund-video.so", VORLUND_PLANTED_MODULE, video, 2, "not a module of this program"});
#endif
#ifdef VORLUND_TEST_WINDOW
  cases.push_back({"vorlund-window.so", nextFrontEnd, window, 4, newer});
  cases.push_back({"vorlund-window.so", nextVideo, window, 4, "not a module of this kind"});
  cases.push_back(
      {"vorlund-window.so", VORLUND_PLANTED_MODULE, window, 4, "not a module of this program"});
#endif
#ifdef VORLUND_TEST_TERMINAL
  cases.push_back({"vorlund-terminal.so", nextFrontEnd, terminal, 4, newer});
  cases.push_back(
      {"vorlund-terminal.so", VORLUND_PLANTED_MODULE, terminal, 4, "not a module of this program"});
#endif
  if (cases.empty()) GTEST_SKIP() << "this build has no modules";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module + " as " + c.standIn);
    const std::string dir = MakeTempDir();
    const std::string out = MakeTempDir();
    RunSettings settings;
    settings.binary = CopyOfTheProgram(dir);
    settings.workingDir = MakeTempDir();
    settings.env = {"DISPLAY=:99999", "SDL_VIDEODRIVER=x11"};
    std::filesystem::copy_file(c.standIn, dir + "/" + c.module);
    std::vector<std::string> args = {"--frames", "2"};
    for (const std::string& arg : c.args) {
      args.push_back(arg.starts_with("OUT") ? out + arg.substr(3) : arg);
    }
    const ProgramRun run = RunVorlund(args, settings);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(dir + "/" + c.module + ": " + c.reason), std::string::npos) << run.err;
    EXPECT_EQ(ListDir(out), std::vector<std::string>{});
  }
}

// A machine without libpng and giflib (their files hidden under /dev/null in
// a mount namespace of the program's own): the program, which loads them only
// when a run writes a PNG or a GIF, still flies; an output that needs one is
// refused with one line naming the library and exit 2, before anything is made.
TEST(Fault, WithoutThePictureLibrariesOnlyPngAndGifAreRefused) {
  std::vector<std::string> hidden;
  for (const void* function : {reinterpret_cast<const void*>(&png_get_libpng_ver),
                               reinterpret_cast<const void*>(&GifErrorString)}) {
    Dl_info info{};
    ASSERT_NE(dladdr(function, &info), 0);
    hidden.push_back(std::filesystem::canonical(info.dli_fname).string());
  }
  struct Case {
    std::vector<std::string> args;  // OUT: a fresh folder
    int exitCode;
    std::string says;
  };
  const Case cases[] = {
      {{"--headless", "--frames", "2"}, 0, ""},
      {{"--headless", "--frames", "2", "--capture", "OUT/frames"},
       2,
       "--capture: cannot load libpng"},
      {{"--headless", "--frames", "2", "--screenshot-at", "1", "--screenshot-dir", "OUT"},
       2,
       "--screenshot-at: cannot load libpng"},
      {{"--headless", "--frames", "2", "--record", "OUT/flight.gif"}, 2, "cannot load libgif"},
  };
  for (const Case& c : cases) {
    const std::string out = MakeTempDir();
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      if (arg.starts_with("OUT")) arg.replace(0, 3, out);
      args.push_back(arg);
    }
    SCOPED_TRACE(args.back());
    RunSettings settings;
    settings.inChild = [&hidden] {
      if (kSanitized || unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        _exit(125);
      }
      for (const std::string& file : hidden) {
        if (mount("/dev/null", file.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(125);
      }
    };
    const ProgramRun run = RunVorlund(args, settings);
    if (run.exitCode == 125) GTEST_SKIP() << "needs root for a mount namespace";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 0) continue;
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(ListDir(out), std::vector<std::string>{});
  }
}

// A module planted where the program must not look: in a folder that the
// environment names, or in the current folder when the program cannot find
// its own (no /proc). It is never loaded.
TEST(Fault, PlantedModulesAreNeverLoaded) {
#ifndef VORLUND_TEST_VIDEO
  GTEST_SKIP() << "this build loads no video module";
#endif
  const std::string planted = MakeTempDir();
  std::filesystem::copy_file(VORLUND_PLANTED_MODULE, planted + "/vorlund-video.so");
  const std::string out = MakeTempDir();
  const std::vector<std::string> args = {"--headless", "--frames", "2", "--record",
                                         out + "/flight.avi"};
  {
    SCOPED_TRACE("VORLUND_MODULE_DIR, the program without modules beside it");
    RunSettings settings;
    settings.binary = CopyOfTheProgram(MakeTempDir());
    settings.workingDir = planted;
    settings.env = {"VORLUND_MODULE_DIR=" + planted};
    const ProgramRun run = RunVorlund(args, settings);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  }
  {
    SCOPED_TRACE("no /proc, the module in the current folder");
    RunSettings settings;
    settings.workingDir = planted;
    settings.inChild = [] {
      if (kSanitized || unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
        _exit(125);
      }
    };
    const ProgramRun run = RunVorlund(args, settings);
    if (run.exitCode != 125) {
      EXPECT_EQ(run.exitCode, 2) << run.err;
      EXPECT_TRUE(IsOneLine(run.err)) << run.err;
      EXPECT_NE(run.err.find("own folder"), std::string::npos) << run.err;
    }
  }
  EXPECT_EQ(ListDir(planted), std::vector<std::string>{"vorlund-video.so"});
  EXPECT_EQ(ListDir(out), std::vector<std::string>{});
}

}  // namespace

// --- Floods of keys ---

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

struct Ended {
  int exitCode = -1;  // -1: still running at the deadline (then killed)
  long maxRssKib = 0;
};

// Waits up to `timeoutMs` for `pid`, reading what `drain` (if not -1) has
// meanwhile, into `kept` where given.
Ended WaitEnd(pid_t pid, int timeoutMs, int drain = -1, std::string* kept = nullptr) {
  const auto start = Clock::now();
  Ended ended;
  for (;;) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      ended.maxRssKib = usage.ru_maxrss;
      return ended;
    }
    if (MsSince(start) > timeoutMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return ended;
    }
    if (drain >= 0) {
      pollfd fd{drain, POLLIN, 0};
      if (poll(&fd, 1, 5) > 0) {
        char buffer[65536];
        const ssize_t n = read(drain, buffer, sizeof buffer);
        if (n > 0 && kept != nullptr) kept->append(buffer, static_cast<std::size_t>(n));
      }
    } else {
      usleep(5'000);
    }
  }
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// How long a flooded run may take to end before it counts as hung. Under the
// sanitizers every key of the paste costs many times more.
#ifdef VORLUND_TEST_SLOW_BUILD
constexpr int kFloodEndWaitMs = 30'000;
#else
constexpr int kFloodEndWaitMs = 10'000;
#endif

// A flood in the terminal: a paste of `bytes`, then Esc (and Ctrl+F8 to
// resume), written to the terminal as fast as the program reads it. Returns
// how long the end took after the last byte was written, and what the
// terminal was sent from the paste on.
Ended FloodTerminal(const std::vector<std::string>& args, bool resume, long& endMs,
                    std::string& screen) {
  int master = -1;
  winsize size{40, 120, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    // A modern terminal, drawn at truecolor though it answers nothing here.
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> argv{const_cast<char*>(VORLUND_BINARY), const_cast<char*>("--terminal")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(VORLUND_BINARY, argv.data());
    _exit(127);
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
  // The flight (or the fast-forward) is under way.
  const auto boot = Clock::now();
  char buffer[65536];
  while (MsSince(boot) < 1'000) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 10) > 0 && read(master, buffer, sizeof buffer) < 0 && errno != EAGAIN) break;
  }
  std::string paste(1 << 20, 'a');
  paste += "\x1b";
  if (resume) paste += "\x1b[19;5~";  // Ctrl+F8
  std::size_t sent = 0;
  const auto start = Clock::now();
  while (sent < paste.size() && MsSince(start) < 60'000) {
    pollfd fd{master, POLLIN | POLLOUT, 0};
    if (poll(&fd, 1, 10) <= 0) continue;
    if ((fd.revents & POLLIN) != 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) screen.append(buffer, static_cast<std::size_t>(n));
    }
    if ((fd.revents & POLLOUT) != 0) {
      const ssize_t n =
          write(master, paste.data() + sent, std::min<std::size_t>(4096, paste.size() - sent));
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    if ((fd.revents & (POLLHUP | POLLERR)) != 0) break;
  }
  const auto written = Clock::now();
  Ended ended = WaitEnd(pid, kFloodEndWaitMs, master, &screen);
  endMs = MsSince(written);
  close(master);
  return ended;
}

// An X server of its own, or -1 where Xvfb is missing.
pid_t StartXvfb(std::string& display) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) return -1;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 1);
    dup2(devNull, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char number[32] = {};
  pollfd fd{fds[0], POLLIN, 0};
  if (poll(&fd, 1, 10'000) > 0 && read(fds[0], number, sizeof number - 1) > 0) {
    display = ":" + std::string(number, strcspn(number, "\n"));
  }
  close(fds[0]);
  if (display.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

}  // namespace

// A flood of keys, then Esc, in every real-time front end and in every state
// of its player: at most 15 keystrokes wait for the PC, so Esc ends the
// flight within half a second of its arrival (of the resume, when paused),
// and memory stays what a run needs without the flood. The terminal shows the
// note on the keys dropped.
TEST(Fault, AFloodOfKeysNeverHoldsBackEsc) {
  struct Case {
    const char* frontEnd;
    const char* state;
    std::vector<std::string> args;
  };
  const std::vector<std::string> states[] = {{}, {"--paused"}, {"--start-at", "100000000"}};
  const char* stateNames[] = {"running", "paused", "fast-forward"};
  std::vector<Case> cases;
  cases.reserve(6);
#ifdef VORLUND_TEST_TERMINAL
  for (int i = 0; i < 3; ++i) cases.push_back({"terminal", stateNames[i], states[i]});
#endif
#if defined(VORLUND_TEST_WINDOW) && defined(VORLUND_KEY_FLOOD)
  for (int i = 0; i < 3; ++i) cases.push_back({"window", stateNames[i], states[i]});
#endif
  if (cases.empty()) GTEST_SKIP() << "neither the window nor the terminal is built";
#ifdef VORLUND_TEST_SLOW_BUILD
  // The bounds are the release build's. Under the sanitizers the end may take
  // forty times as long, and the resident memory is mostly the sanitizer's own
  // (its shadow and the quarantine of freed blocks), so it is not bounded there.
  constexpr long kEndLimitMs = 20'000;
  constexpr long kMaxRssKib = 0;
#else
  constexpr long kEndLimitMs = 500;
  constexpr long kMaxRssKib = 200 * 1024;
#endif
  std::string display;
  pid_t xvfb = -1;
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.frontEnd) + ", " + test.state);
    const bool paused = std::string(test.state) == "paused";
    long endMs = 0;
    Ended ended;
    if (std::string(test.frontEnd) == "terminal") {
      std::string screen;
      ended = FloodTerminal(test.args, paused, endMs, screen);
      // Nothing is drawn before the start frame.
      if (test.args.empty() || paused) {
        EXPECT_NE(screen.find("Keys dropped"), std::string::npos);
      }
    } else {
#ifdef VORLUND_KEY_FLOOD
      if (xvfb < 0) xvfb = StartXvfb(display);
      if (xvfb < 0) {
        std::cout << "Xvfb is missing: the window's cases are skipped\n";
        continue;
      }
      std::vector<std::string> args{VORLUND_BINARY, "--no-linger"};
      args.insert(args.end(), test.args.begin(), test.args.end());
      const std::vector<std::string> env{"DISPLAY=" + display};
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      const pid_t pid = Spawn(args, env);
      // Fewer than in a paste, though far past the bound: SDL's own reading
      // of queued X events grows with the square of their number (2 s for
      // 20,000 taps here), before any of them reaches the program.
      std::vector<std::string> flood{VORLUND_KEY_FLOOD, "2000"};
      if (paused) flood.push_back("ctrl+f8");
      const pid_t typist = Spawn(flood, env);
      EXPECT_EQ(WaitEnd(typist, 60'000).exitCode, 0);
      const auto typed = Clock::now();
      ended = WaitEnd(pid, kFloodEndWaitMs);
      endMs = MsSince(typed);
#endif
    }
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_LT(endMs, kEndLimitMs);
    if (kMaxRssKib > 0) {
      EXPECT_LT(ended.maxRssKib, kMaxRssKib);
    }
  }
  if (xvfb >= 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
}

// --- The terminal's environment ---

namespace {

struct TerminalSession {
  int exitCode = -1;
  std::string screen;  // every byte written to the terminal
};

// Runs --terminal `args` in a terminal of its own with `env` (NAME=VALUE;
// NAME alone unsets it), typing each of `typed` at its time in ms.
TerminalSession RunInTerminal(const std::vector<std::string>& args,
                              const std::vector<std::string>& env,
                              const std::vector<std::pair<long, std::string>>& typed) {
  int master = -1;
  winsize size{40, 120, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const std::string& entry : env) {
      const std::size_t equals = entry.find('=');
      if (equals == std::string::npos) {
        unsetenv(entry.c_str());
      } else {
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
      }
    }
    std::vector<char*> argv{const_cast<char*>(VORLUND_BINARY), const_cast<char*>("--terminal")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(VORLUND_BINARY, argv.data());
    _exit(127);
  }
  TerminalSession session;
  std::size_t next = 0;
  const auto start = Clock::now();
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 10) > 0) {
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) session.screen.append(buffer, static_cast<std::size_t>(n));
      if (n <= 0) break;  // the terminal's last holder has gone
    }
    if (next < typed.size() && MsSince(start) >= typed[next].first) {
      [[maybe_unused]] const ssize_t n =
          write(master, typed[next].second.data(), typed[next].second.size());
      ++next;
    }
    if (MsSince(start) > 20'000) break;
  }
  session.exitCode = WaitEnd(pid, 5'000).exitCode;
  close(master);
  return session;
}

}  // namespace

#ifdef VORLUND_TEST_TERMINAL
// A dumb terminal, or none named, is refused before a byte goes to it: one
// line naming --headless, exit 4. A locale that is not UTF-8 gets nothing but
// ASCII, the help (F1) included; the flight still ends with Esc.
TEST(Fault, TheTerminalsEnvironmentIsRespected) {
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"TERM=dumb"}, std::vector<std::string>{"TERM"}}) {
    SCOPED_TRACE(env[0]);
    const TerminalSession session = RunInTerminal({}, env, {});
    EXPECT_EQ(session.exitCode, 4);
    EXPECT_EQ(session.screen.find('\x1b'), std::string::npos) << session.screen;
    EXPECT_NE(session.screen.find("--headless"), std::string::npos) << session.screen;
    EXPECT_EQ(std::count(session.screen.begin(), session.screen.end(), '\n'), 1) << session.screen;
  }
  const std::vector<std::pair<long, std::string>> helpThenEsc{
      {800, "\x1bOP"}, {1'600, "\x1bOP"}, {2'000, "\x1b"}};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--terminal-mode", "half"}}) {
    SCOPED_TRACE(args.empty() ? "auto" : args[1]);
    const TerminalSession session = RunInTerminal(
        args, {"TERM=xterm-256color", "LANG=C", "LC_ALL=POSIX", "LC_CTYPE"}, helpThenEsc);
    EXPECT_EQ(session.exitCode, 0);
    EXPECT_NE(session.screen.find("Coded by Pilvo / Vorlund 1997"), std::string::npos);
    EXPECT_GT(session.screen.size(), 10'000u);  // frames were drawn
    const auto high = std::find_if(session.screen.begin(), session.screen.end(),
                                   [](char c) { return static_cast<unsigned char>(c) > 127; });
    EXPECT_EQ(high, session.screen.end())
        << "byte above 127 at " << (high - session.screen.begin());
  }
}

namespace {

// A terminal that answers each request for its device attributes 300 ms
// late, as over a link with a long round trip, with vorlund run as job
// control runs it: in a process group of its own in the foreground, under a
// stand-in shell that waits for it and, as bash does, puts its own modes
// back whenever it stops. (Run straight in the pty's session, its group
// would be orphaned, and the kernel drops the stops of those.)
class SlowTerminal {
 public:
  SlowTerminal() {
    int told[2];
    if (pipe(told) != 0) return;
    winsize size{40, 120, 0, 0};
    shell_ = forkpty(&master_, nullptr, nullptr, &size);
    if (shell_ == 0) {
      close(told[0]);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      // The shell's modes, set again from the background (SIGTTOU ignored).
      termios modes{};
      tcgetattr(STDIN_FILENO, &modes);
      signal(SIGTTOU, SIG_IGN);
      const pid_t job = fork();
      if (job == 0) {
        close(told[1]);
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        execl(VORLUND_BINARY, VORLUND_BINARY, "--terminal", static_cast<char*>(nullptr));
        _exit(127);
      }
      setpgid(job, job);
      [[maybe_unused]] const ssize_t n = write(told[1], &job, sizeof job);
      int status = 0;
      for (;;) {
        const pid_t got = waitpid(job, &status, WUNTRACED);
        if (got < 0 && errno == EINTR) continue;
        if (got != job || !WIFSTOPPED(status)) break;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    close(told[1]);
    if (shell_ < 0 || read(told[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
    close(told[0]);
    // What is left unread in the terminal's input is the shell's.
    if (shell_ > 0) input_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~SlowTerminal() {
    if (exitCode_ == -1 && shell_ > 0) {
      if (job_ > 0) kill(-job_, SIGKILL);
      kill(shell_, SIGKILL);
      waitpid(shell_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (master_ >= 0) close(master_);
  }
  bool started() const { return job_ > 0 && input_ >= 0; }
  SlowTerminal(const SlowTerminal&) = delete;
  SlowTerminal& operator=(const SlowTerminal&) = delete;

  // vorlund, and its process group.
  pid_t Job() const { return job_; }
  void Type(std::string_view keys) const {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Reads what vorlund writes and answers what is due, for `ms`, or until
  // `done` (looked at every 5 ms); false when it never was.
  bool RunFor(long ms, const std::function<bool()>& done = {}) {
    const auto start = Clock::now();
    while (MsSince(start) < ms) {
      Pump();
      if (done && done()) return true;
    }
    return false;
  }
  bool Owed() const { return !owed_.empty(); }
  std::size_t Questions() const { return questions_; }
  // vorlund is stopped, and the shell has its modes back.
  bool Stopped() const {
    std::ifstream stat("/proc/" + std::to_string(Job()) + "/stat");
    std::string pid;
    std::string name;
    char state = 0;
    stat >> pid >> name >> state;
    termios modes{};
    return state == 'T' && tcgetattr(input_, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
  }
  // What a shell that reads a line now gets before the Enter typed here:
  // what was left unread in the terminal's input.
  std::string ShellReads() const {
    Type("\n");
    std::string line;
    pollfd fd{input_, POLLIN, 0};
    while (!line.ends_with('\n') && poll(&fd, 1, 1'000) > 0) {
      char buffer[256];
      const ssize_t n = read(input_, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    return line.substr(0, line.find('\n'));
  }
  // The stand-in shell's exit code, once vorlund has ended.
  int exitCode() const { return exitCode_; }

 private:
  void Pump() {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 5) > 0) {
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string_view question = "\x1b[c";
    for (std::size_t at = screen_.find(question, scanned_); at != std::string::npos;
         at = screen_.find(question, at + 1)) {
      owed_.push_back(Clock::now() + std::chrono::milliseconds(300));
      ++questions_;
      scanned_ = at + 1;
    }
    scanned_ = std::max(scanned_, screen_.size() > 2 ? screen_.size() - 2 : 0);
    const std::string_view answer = "\x1b[?62;22c";
    while (!owed_.empty() && Clock::now() >= owed_.front()) {
      ASSERT_EQ(write(master_, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
      owed_.erase(owed_.begin());
    }
    int status = 0;
    if (exitCode_ == -1 && waitpid(shell_, &status, WNOHANG) == shell_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  int master_ = -1;
  int input_ = -1;
  pid_t shell_ = -1;
  pid_t job_ = -1;
  int exitCode_ = -1;
  std::string screen_;
  std::size_t scanned_ = 0;
  std::size_t questions_ = 0;
  std::vector<Clock::time_point> owed_;  // each question's answer, when it is due
};

}  // namespace

// Whatever hands the terminal back to the shell, the end or a stop, typed or
// sent by another process, the program first waits for the answer that its
// last frame asked for, so that no answer comes to the shell as if typed
// there. A stopped program is continued, and Esc then ends it: after a
// SIGSTOP too, which cannot be waited for, but after which the program takes
// the terminal (raw mode) and its frames' round trips up again.
TEST(Fault, ALateAnswerOfTheTerminalNeverReachesTheShell) {
  struct Case {
    const char* cause;
    std::function<void(SlowTerminal&)> handBack;
    bool stops;
    bool settles;  // the answer owed is in before the terminal goes back
    int exitCode;
  };
  const Case cases[] = {
      {"Esc", [](SlowTerminal& tty) { tty.Type("\x1b"); }, false, true, 0},
      {"SIGTERM", [](SlowTerminal& tty) { kill(tty.Job(), SIGTERM); }, false, true, 143},
      {"Ctrl+Z", [](SlowTerminal& tty) { tty.Type("\x1a"); }, true, true, 0},
      {"SIGTSTP", [](SlowTerminal& tty) { kill(-tty.Job(), SIGTSTP); }, true, true, 0},
      {"SIGSTOP", [](SlowTerminal& tty) { kill(-tty.Job(), SIGSTOP); }, true, false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.cause);
    SlowTerminal tty;
    ASSERT_TRUE(tty.started());
    // Frames are under way and one's answer is on its way.
    const auto asking = [&] { return tty.Questions() > 2 && tty.Owed(); };
    ASSERT_TRUE(tty.RunFor(20'000, asking));
    test.handBack(tty);
    if (test.stops) {
      ASSERT_TRUE(tty.RunFor(10'000, [&] { return tty.Stopped(); }));
      // Long enough for an answer still owed to come.
      tty.RunFor(500);
      const std::string read = tty.ShellReads();
      if (test.settles) {
        EXPECT_EQ(read, "") << "while stopped";
      }
      kill(-tty.Job(), SIGCONT);
      const std::size_t before = tty.Questions();
      ASSERT_TRUE(tty.RunFor(20'000, [&] { return tty.Questions() > before + 2 && tty.Owed(); }));
      tty.Type("\x1b");
    }
    EXPECT_TRUE(tty.RunFor(20'000, [&] { return tty.exitCode() != -1; }));
    EXPECT_EQ(tty.exitCode(), test.exitCode);
    EXPECT_FALSE(tty.Owed()) << "an answer still owed when the program ended";
    EXPECT_EQ(tty.ShellReads(), "") << "at the end";
  }
}
#endif
