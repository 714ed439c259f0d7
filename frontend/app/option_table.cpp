// The rows of the table; see option_table.h for what each field holds and
// how to add one.
#include "frontend/app/option_table.h"

#include <array>

namespace host {
namespace {

// clang-format off
constexpr std::array kOptions = std::to_array<ReferenceRow>({
    {"--help", "",
     "Print this help message and exit",
     R"roff(Print a summary of the options and exit.)roff",
     "run"},
    {"--version", "",
     "Print the version and exit",
     R"roff(Print the version and exit.)roff",
     "run"},
    {"--headless", "",
     "Run with no display, on the virtual clock, as fast as the machine allows",
     R"roff(Run with no display, on the virtual clock, as fast as the machine allows.
Every run is the same; without
.B \-\-frames
(or a key script with Esc) it runs until it is stopped.)roff",
     "run"},
    {"--terminal", "",
     "Fly in this terminal instead of a window (the default where no display can be opened)",
     R"roff(Fly in the terminal
.RI ( /dev/tty )
instead of a window; see
.B The terminal
below.
Not with
.BR \-\-headless .)roff",
     "run"},
    {"--frames", "N",
     "Press Esc after frame N has been presented, so N is the last frame",
     R"roff(Press Esc (make code 01h and the Esc keystroke) after frame
.I N
has been presented, so frame
.I N
is the last; the run then ends normally.
.I N
is from 1 to 18446744073709551615.)roff",
     "run"},
    {"--memory", "BYTES",
     "Free memory of the PC in bytes (default 560000, at most 1048576)",
     R"roff(Free memory of the emulated PC, from 0 to 1048576 (default 560000).
The demo takes three blocks of 64001 bytes:
.B \-\-memory 192003
is just enough, and
.B \-\-memory 192002
fails at the third with runtime error 203.)roff",
     "run"},
    {"--summary", "",
     "At the end, print the frames presented, the exit code and the keystrokes left in the BIOS keyboard buffer on standard error",
     R"roff(At the end, write one line on standard error: the frames presented, the exit
code and the keystrokes left in the BIOS keyboard buffer.)roff",
     "run"},
    {"--quiet", "",
     "Print no notes (screenshot or recording saved, warnings) and no progress; errors are still printed",
     R"roff(Write no notes on standard error (a screenshot or recording saved, frames
dropped, warnings) and no progress line; errors are still written.
When standard error is a terminal, a headless run that writes files shows
its progress on one line updated in place: frames done, with
.B \-\-frames
the percentage and the time left, and frames per second.)roff",
     "run"},
    {"--keys", "SCRIPT",
     "Scripted key events, such as \"0:a 3:esc\" (the flight ends after frame 4; see below)",
     R"roff(Scripted key events; see
.B KEY SCRIPTS
below.)roff",
     "keys"},
    {"--capture", "DIR",
     "Write every presented frame to DIR/frame-NNNNNN.png",
     R"roff(Write every presented frame as
.IR DIR /frame\-000001.png,
.IR DIR /frame\-000002.png,
\&...: 320\(mu200, 8\-bit indexed, with the 256 DAC entries as the palette
(each 6\-bit value
.I v
as round(\fIv\fR\(mu255/63)).
The folder is made if it is missing.
Each file is written under a hidden temporary name and renamed when complete,
so a file of that name is always a whole frame; a frame of an earlier run
under the same name is replaced.)roff",
     "capture"},
    {"--capture-range", "A:B",
     "Limit --capture and --record to frames A to B (A:B, A: or N)",
     R"roff(Limit
.B \-\-capture
and
.B \-\-record
to frames
.I A
to
.IR B .
.IB A :
runs to the end, and a single
.I N
is that frame alone.)roff",
     "capture"},
    {"--record", "FILE",
     "Record the run to FILE: .gif, .avi (lossless ZMBV), .mp4 (H.264), .mkv (lossless FFV1) or .webm (VP9)",
     R"roff(Record the whole run (within the range).
The extension chooses the format:
.B .gif
(640\(mu480, aspect\-correct, every second frame with delays that average
2/70.086 s, each frame with its own palette),
.B .avi
(lossless ZMBV, 320\(mu200 with its palettes),
.B .mp4
(H.264 High, 1280\(mu960, the index at the front, closed GOPs of at most
half a second),
.B .mkv
(lossless FFV1) or
.B .webm
(VP9, for a web page's video element).
The videos run at 25175000/359200 frames a second unless
.B \-\-record\-fps
asks for fewer.
The file is written under a temporary name and renamed when complete.)roff",
     "capture"},
    {"--record-format", "FORMAT",
     "Format of the recordings the window's Ctrl+F7 makes: gif (default; mp4 with --record-preset upload), avi, mp4, mkv, webm",
     R"roff(The format of the recordings that Ctrl+F7 makes in the window:
.BR gif " (default; " mp4 " with " "\-\-record\-preset upload" "), " avi ", " mp4 ", " mkv " or " webm .)roff",
     "capture"},
    {"--record-size", "SIZE",
     "Frame of recordings: native (320x200), 1080p, 1440p, 4k or WxH; the picture is scaled with --filter and --aspect and boxed in black (default: 640x480 GIF, 1280x960 MP4 and WebM, native AVI and MKV)",
     R"roff(The frame of recordings:
.B native
(320\(mu200 as it is, with its 5:6 pixel aspect),
.B 1080p
(1920\(mu1080),
.B 1440p
(2560\(mu1440),
.B 4k
(3840\(mu2160) or
.IR W x H
(even, from 320\(mu200 to 7680\(mu4320).
The picture is scaled with the window's scaler, by
.B \-\-filter
and
.BR \-\-aspect ,
and boxed in black where the frame is wider or taller.
A GIF is scaled by whole pixels only: native, 320\(mu240 or 640\(mu480
(640\(mu400 with square pixels).)roff",
     "capture"},
    {"--record-fps", "FPS",
     "Frame rate of video recordings: 70 (default, every frame), 60 or 30 (the frame on screen at each output frame's time); GIFs keep their own delays",
     R"roff(The frame rate of video recordings:
.B 70
(the default, every frame),
.B 60
or
.BR 30 :
each output frame shows the frame on screen at its time.
A GIF keeps its own delays.)roff",
     "capture"},
    {"--record-fps-mode", "MODE",
     "drop (default: take the frame on screen) or blend (mix the frames on screen during each output frame, which makes colours the VGA never showed)",
     R"roff(.B drop
(the default) takes the frame on screen;
.B blend
mixes the frames on screen during each output frame, weighted by how long each
shows, which makes colours the VGA never showed.)roff",
     "capture"},
    {"--record-preset", "PRESET",
     "upload: MP4 or WebM for a video site: 4k, 60 fps, sharp, CRF 18 (other options still change any of these); also for Ctrl+F7",
     R"roff(.BR upload :
an MP4 or WebM for a video site, 4k at 60 frames a second, sharp, CRF 18;
other options still change any of these.
It applies to
.B \-\-record
and to Ctrl+F7.)roff",
     "capture"},
    {"--quality", "CRF",
     "Quality of .mp4 and .webm: constant rate factor, 0 (lossless) to 51 (default 18 for H.264, 31 for VP9)",
     R"roff(Quality of
.B .mp4
and
.BR .webm :
a constant rate factor from 0 (lossless) to 51 (default 18 for H.264, 31 for
VP9).)roff",
     "capture"},
    {"--screenshot-dir", "DIR",
     "Folder for screenshots and window recordings (default: the XDG Pictures folder, else the current folder)",
     R"roff(Folder for screenshots and the window's recordings (default: the XDG
Pictures folder, else the current folder).
Names are
.BR vorlund\-0001.png ,
\&... and never overwrite a file.)roff",
     "capture"},
    {"--screenshot-format", "FORMAT",
     "raw (320 x 200, 5:6 pixels) or upscaled (1600 x 1200, the default)",
     R"roff(.B raw
(320\(mu200, with a pHYs chunk that records the 5:6 pixel aspect) or
.B upscaled
(1600\(mu1200, 5\(mu6 nearest\-neighbour, still indexed; the default).)roff",
     "capture"},
    {"--screenshot-at", "N",
     "Save a screenshot after frame N has been presented (may be repeated)",
     R"roff(Save a screenshot after frame
.I N
has been presented; may be given more than once.)roff",
     "capture"},
    {"--vsync", "",
     "Window: present on the display's refresh (the PC still runs at 70.086 Hz)",
     R"roff(Present on the display's refresh instead of at the demo's own 70.086 Hz;
the emulated PC still runs at 70.086 Hz and each refresh shows the latest
complete frame.)roff",
     "window"},
    {"--aspect", "SHAPE",
     "Window and recordings: 4:3 (default, as on a VGA monitor) or square pixels",
     R"roff(.B 4:3
(default: each pixel 5:6, as on a VGA monitor) or
.BR square .)roff",
     "window"},
    {"--scale", "N",
     "Window: open at N x 320 x 240 (default 3, 1 to 16)",
     R"roff(Open the window at
.IR N \(mu320\(mu240
(default 3, from 1 to 16).
A scale whose window, with its borders, does not fit the usable area of the
display is lowered to the largest that does, with one note on standard error.)roff",
     "window"},
    {"--filter", "FILTER",
     "Window and recordings: sharp (default), nearest, linear or crt (scan lines)",
     R"roff(.B sharp
(default: nearest\-neighbour to the largest whole multiple, then smooth to
the final size),
.BR nearest ,
.B linear
or
.BR crt :
scan lines as on a VGA monitor, each of the 200 rows drawn twice as a soft
beam with a mild glow; from 400 to 799 picture rows each row is one line, and
below 400 rows
.B crt
is
.BR sharp .
With the accelerated renderer the
.B crt
picture is drawn on the CPU at the window's size.)roff",
     "window"},
    {"--fullscreen", "",
     "Window: start in fullscreen (Alt+Enter toggles)",
     R"roff(Start in fullscreen: the desktop resolution, the picture letterboxed, with
or without a window manager.
The mouse pointer is hidden in fullscreen, and in a window after two seconds
without motion.)roff",
     "window"},
    {"--no-linger", "",
     "Window: close as soon as the program ends, instead of showing its text screen (with the credit line) until a key is pressed or 5 s pass",
     R"roff(Close the window as soon as the demo leaves graphics.
Without it, once the demo has written its credit line (to standard output at
once, as always) the window shows the PC's text screen with that line until a
key is pressed, the window is closed or 5 seconds pass; the exit code is the
demo's own either way.)roff",
     "window"},
    {"--renderer", "PATH",
     "Window: auto (default), software or accelerated presentation",
     R"roff(.B auto
(default: the accelerated path only where OpenGL runs on a GPU, decided
before any GL driver is loaded; see docs/window.md),
.B software
or
.BR accelerated .)roff",
     "window"},
    {"--frame-log", "FILE",
     "Window: for every presentation, write when it began and ended (monotonic ns) to FILE",
     R"roff(For every presentation, write when it began and ended (monotonic
nanoseconds) to
.IR FILE .)roff",
     "window"},
    {"--speed", "X",
     "Window: run at X times real time: 0.125, 0.25, 0.5, 1 (default), 2 or 4 (also 1/8, 1/4, 1/2); Ctrl+F11 and Ctrl+F12 change it",
     R"roff(Run at
.I X
times real time: 0.125, 0.25, 0.5, 1 (default), 2 or 4; also 1/8, 1/4 and
1/2, each with or without a trailing x.
The PC itself always sees 70.086 Hz refreshes on its own clock.)roff",
     "player"},
    {"--start-at", "N",
     "Window: run frames before N unseen at full speed, then show the flight in real time from frame N",
     R"roff(Run frames 1 to
.IR N \-1
unseen at full speed (the title shows the percentage, a terminal on standard
error the progress), then fly in real time from frame
.IR N ,
the first picture shown.
Files asked for still take the frames before
.IR N .)roff",
     "player"},
    {"--paused", "",
     "Window: start paused on the first frame shown (Alt+Pause or Ctrl+F8 resumes, Ctrl+F9 steps)",
     R"roff(Start paused on the first frame shown.)roff",
     "player"},
    {"--terminal-mode", "MODE",
     "Terminal: how the picture is drawn: auto, kitty, iterm2, sixel, half, sextant, quadrant, block (default auto: pixel graphics where the terminal has them, else half blocks)",
     R"roff(.B auto
(default: kitty graphics, iTerm2 images or sixels where the terminal has
them, found from the environment and from the terminal's answer to the
device\-attributes query; else half blocks),
.BR kitty ,
.BR iterm2 ,
.BR sixel ,
.B half
(two pixels a cell),
.BR sextant ,
.B quadrant
or
.B block
(one colour a cell).)roff",
     "terminal"},
    {"--terminal-colors", "COLORS",
     "Terminal: colours: auto, truecolor, 256, 16 (default auto: as the terminal says)",
     R"roff(.B auto
(default: as the terminal is detected),
.BR truecolor ,
.B 256
or
.BR 16 .)roff",
     "terminal"},
    {"--terminal-fps", "N",
     "Terminal: at most N pictures a second (default: as many as the link takes, up to 70)",
     R"roff(At most
.I N
pictures a second (1 to 70).
Without it the picture goes as fast as the terminal answers: each frame is
sent once the terminal has answered a question sent after the last one, so
a slow link (SSH over a slow uplink) never lags behind, and the rate reached
shows at the picture's bottom right ("12 fps, link-bound").)roff",
     "terminal"},
    {"--root", "",
     "Screensaver: draw in XScreenSaver's window (XSCREENSAVER_WINDOW), else on the root window",
     R"roff(Run as a screensaver hack: draw the flight into the window that
.B XSCREENSAVER_WINDOW
names, or where it is unset into the root window of the display.
See
.B The screensaver
below.)roff",
     "saver"},
    {"--window-id", "ID",
     "Screensaver: draw in the X window ID (decimal or 0x hex), such as a settings dialog's preview",
     R"roff(Run as a screensaver hack drawing into the X window
.I ID
(decimal, or hexadecimal after
.BR 0x ),
such as the preview of a screensaver's settings.
Not with
.BR \-\-root .)roff",
     "saver"},
    {"--show-fps", "",
     "Screensaver: show the pictures drawn a second at the top left",
     R"roff(Show the pictures drawn a second over the top left corner of the picture.
Only with
.B \-\-root
or
.BR \-\-window\-id .)roff",
     "saver"},
});

// The order here is the order of the groups in --help: HelpText goes through these sections and,
// for each, scans the whole option table for rows whose room is the same string. A row whose room
// has no section here would be missing from the help, and a room listed twice would print its rows
// twice. HelpText puts a blank line before a title and a colon after it, so titles carry no colon.
// With an empty title the rows follow on directly: --keys comes right under the "run" rows.
// HelpText does not print intro and outro.
constexpr std::array kOptionSections = std::to_array<ReferenceSection>({
    {"run", "", R"roff(Each option that takes a value may be given once.
Numbers are written in decimal digits only.
A flag takes no value:
.B \-\-headless=no
is an error.)roff", ""},
    {"keys", "", "", ""},
    {"capture", "Screenshots and recordings", "", ""},
    {"window", "The window", "", ""},
    {"player", "The player (window)", "", R"roff(A headless run refuses all three.)roff"},
    {"terminal", "The terminal", R"roff(The picture goes to the controlling terminal; standard output stays the
program's own.
The picture fills the terminal at 4:3 and is drawn again when the terminal
is resized; only the cells that changed are sent, and a frame the terminal
has not taken in time is skipped.)roff", ""},
    {"saver", "The screensaver", R"roff(With
.B \-\-root
or
.B \-\-window\-id
vorlund is a screensaver hack for XScreenSaver: it draws the flight into a
window it does not own, at that window's size and 4:3 unless
.B "\-\-aspect square"
(black bars where the shapes differ), and follows its size.
It opens no window and takes no keys or pointer; the flight loops until the
hack is ended.
SIGTERM, SIGINT, SIGHUP and the window's destruction end it at once with
exit code 0 and nothing written.
.BR \-\-filter ,
.B \-\-aspect
and
.B \-\-speed
apply.)roff", ""},
});

// The order is that of the key list in --help, which HelpText prints in one pass without looking
// at the room. An empty help keeps a row out of that list, as for Esc and Ctrl+Z. The list's
// heading says its keys never reach the PC, so a key the demo reads itself must keep its help
// empty. Names go in a column 20 wide: "Ctrl+F11, Ctrl+F12" has 18 characters and gets exactly two
// spaces after it. A longer name would still get two spaces, but its text would start further
// right than the others.
constexpr std::array kKeys = std::to_array<ReferenceRow>({
    {"Esc", "",
     "",
     R"roff(Ends the flight.
The demo reads keyboard port 60h once a frame and leaves when it holds the
Esc make code, so a press and release between two frames is missed.)roff",
     "pc"},
    {"any key", "",
     "",
     R"roff(Once the flight has ended, the demo waits for a keystroke (it takes the
oldest one already in the BIOS keyboard buffer if there is one, such as the
Esc that ended the flight) before it returns to text mode.)roff",
     "pc"},
    {"Ctrl+Break, Ctrl+C", "",
     "",
     R"roff(A break pending when the demo writes its credit line ends it with exit code
255 instead.)roff",
     "pc"},
    {"F1", "",
     "Show or hide the help (every key)",
     R"roff(Show or hide the help, a list of every key, over the picture.)roff",
     "keys"},
    {"Alt+Pause, Ctrl+F8", "",
     "Pause or resume (Ctrl+F8 where no Pause key arrives: terminals)",
     R"roff(Pause and resume the PC: it is held at its next retrace wait with its clock
stopped, the picture shows a pause sign and the title says paused.
Keys typed while paused reach the PC in order when it runs again, one press a
frame, so an Esc typed during a pause ends the flight on the resume.
At most 15 keystrokes wait, as many as the BIOS buffer holds; Esc, Ctrl+C
and Ctrl+Break are never dropped.)roff",
     "keys"},
    {"Ctrl+F9", "",
     "Step one frame (pauses first if running)",
     R"roff(Step: one refresh per press while paused; pauses when running.)roff",
     "keys"},
    {"Ctrl+F11, Ctrl+F12", "",
     "Slower, faster: 1/8x, 1/4x, 1/2x, 1x, 2x, 4x",
     R"roff(Slower, faster: 1/8x, 1/4x, 1/2x, 1x, 2x, 4x of real time.)roff",
     "keys"},
    {"Ctrl+F2", "",
     "Restart: boot a fresh PC",
     R"roff(Restart: boot a fresh PC and fly again from frame 1, without leaving.)roff",
     "keys"},
    {"Ctrl+F5", "",
     "Screenshot",
     R"roff(Save the screen as it stands in the screenshot folder.)roff",
     "keys"},
    {"Ctrl+F7", "",
     "Start or stop a recording",
     R"roff(Start, and stop, a recording in the screenshot folder; a red dot with the
running time shows while it records.)roff",
     "keys"},
    {"Alt+Enter", "",
     "Fullscreen (window)",
     R"roff(Toggle fullscreen.)roff",
     "keys"},
    {"Ctrl+Z", "",
     "",
     R"roff(Suspend, with the terminal given back;
.B fg
resumes with the picture drawn again and the clock started from the present.)roff",
     "terminal"},
});

// Rooms here match the room field of the key rows, not of the option rows. "keys" and "terminal"
// occur in both section tables with different texts, so a room must be looked up in the table that
// belongs to its rows. The order matters to the wording: the "terminal" intro speaks of "the same
// keys", meaning those of the "keys" section before it. The titles are all empty, so no group of
// keys gets a subsection heading.
constexpr std::array kKeySections = std::to_array<ReferenceSection>({
    {"pc", "", "", ""},
    {"keys", "", R"roff(In the window these keys belong to
.B vorlund
and never reach the PC:)roff", R"roff(The window notes a saved screenshot, a recording started and stopped (with
its length), dropped frames and pause or resume over the picture for a few
seconds, and on standard error as before.
These messages are never part of graphics memory, screenshots or recordings.)roff"},
    {"terminal", "", R"roff(In a terminal the same keys work where the terminal can send them (Alt+Pause
only where it reports Pause, through the kitty keyboard protocol).
A terminal reports no key releases, so a key counts as held for one frame;
with the kitty keyboard protocol presses and releases are real, and only
then can Ctrl+Break be told apart.
A lone Esc counts once nothing has followed it for 30 ms.)roff", ""},
});
// clang-format on

}  // namespace

// The rows come in table order, with the rooms' rows together. HelpText still groups them by
// section, so moving a row within its room changes its place in the help, while moving it among
// another room's rows does not change its group. Labels go in a column 28 wide:
// "--screenshot-format FORMAT" has 26 characters and just fits with its two spaces, so a longer
// name or value form would push its own help text out of line.
std::span<const ReferenceRow> OptionRows() {
  // The span is only a view, but the array is a namespace-scope constant and its strings are
  // literals, so callers may keep the span, a row's address or a string_view from it for the whole
  // run. The same holds for the three functions below. The elements are const, so no caller can
  // change the words another one prints.
  return kOptions;
}

// This is the outer loop of HelpText, with OptionRows as the inner one. The pairing is by
// comparing room strings alone, so nothing fails at compile time when a room is misspelt in one of
// the two tables; the row just drops out of the help.
std::span<const ReferenceSection> OptionSections() {
  // The titles are also cited by name in the rows' own text: --terminal points to "The terminal"
  // below and --root to "The screensaver" below. A renamed title, or a section moved ahead of the
  // row that cites it, needs those texts changed too.
  return kOptionSections;
}

// HelpText filters these by an empty help rather than by room, unlike the options. The value field
// is empty in every key row, and HelpText prints the name alone, without going through Label.
std::span<const ReferenceRow> KeyRows() {
  // One row may stand for several keys, with the names joined by a comma, as in "Alt+Pause,
  // Ctrl+F8". The name is text for a reader, so a comparison with a single key such as "Ctrl+F8"
  // would not find that row.
  return kKeys;
}

// HelpText does not use these sections: it prints one flat key list under a heading of its own. A
// change to an intro or outro here therefore leaves --help as it was, while a change to a key
// row's help shows there.
std::span<const ReferenceSection> KeySections() {
  // The "keys" intro ends in a colon and leads into its rows, so that section must keep at least
  // one row for the sentence to make sense.
  return kKeySections;
}

// Describe in options.cpp calls this for each registered option to give the parser its help and
// value form. The name must be the long form with its dashes: "--help" is found, while "-h",
// "help" and an empty name are not. Keys are not searched, so "F1" gives null. The pointer is into
// the constant table: it stays valid for the whole run and the caller must not free it.
const ReferenceRow* FindOption(std::string_view name) {
  // The loop variable has to be a reference. With a copy, the address returned below would be that
  // of a local object gone by the time the caller reads it. A linear scan is enough for a table
  // this short, and it leaves the table free to be in reading order instead of sorted by name.
  for (const ReferenceRow& row : kOptions) {
    // The comparison covers the whole name and its case, so "--record" does not stop at
    // "--record-fps" or the other names that begin with it. If two rows had the same name, the
    // first would win here, although HelpText would print both.
    if (row.name == name) return &row;
  }
  // A missing row is an ordinary answer, not an error. Describe skips such an option, which then
  // still parses but keeps the description and value form it was registered with, and HelpText has
  // no line for it because it prints from the table.
  return nullptr;
}

}  // namespace host
