// The terminal backend on a real terminal: the probe program runs in tmux and
// the tests read back what the terminal shows and which keys arrived.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "tests/support/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace hb::e2e {
namespace {

namespace fs = std::filesystem;

// appendUtf8 adds to the string it is given, so starting from an empty one leaves the bytes of
// this single character.
std::string utf8(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

// The glyphs of count codes from first, as the terminal should show them.
std::string glyphs(int first, int count) {
  // The loop counts in int and casts late, so a range may end at the last code: glyphs(224, 32)
  // stops after 255, where a std::uint8_t counter would wrap to 0 and never reach 256.
  std::string out;
  for (int code = first; code < first + count; ++code) out += utf8(cp437ToUnicode(static_cast<std::uint8_t>(code)));
  return out;
}

// Takes a string and not a char because a frame glyph such as "═" is several bytes in UTF-8. An n
// of zero or less gives an empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Terminal types this machine may lack, compiled once from tmux's own entry:
// one limited to 16 colours and one with 24-bit colour.
class ExtraTerminfo {
 public:
  // Compiles both entries into the temporary directory. A failure throws out of the constructor,
  // so the static in extraTerminfo stays unset and the next call tries again.
  ExtraTerminfo() {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before tic
    // reads the file. In hb-direct a colour number below 8 is sent as a plain 4n or 3n, and a
    // larger one is split by division: 0xAA5500 gives 170, 85 and 0.
    std::ofstream(dir_.path() / "hb.ti") <<
        "hb-16color|tmux limited to 16 colours,\n"
        "\tcolors#16, pairs#256, use=tmux-256color,\n"
        "hb-direct|tmux with 24-bit colour,\n"
        "\tcolors#0x1000000, pairs#0x10000, RGB,\n"
        "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,\n"
        "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,\n"
        "\tuse=tmux-256color,\n";
    // With -o the compiled entries go to our directory and not to a terminfo database of the user
    // or the system.
    const Finished compiled =
        runWithoutTerminal({HB_TIC, "-x", "-o", dir_.path().string(), (dir_.path() / "hb.ti").string()});
    if (compiled.status != 0) throw std::runtime_error("tic failed: " + compiled.output);
  }
  std::string dir() const { return dir_.path().string(); }

 private:
  test::TempDir dir_{"hb-terminfo"};
};

// The static is built at the first call, so tic runs at most once successfully, and not at all
// when no test asks for an "hb-" terminal.
std::string extraTerminfo() {
  static const ExtraTerminfo terminfo;
  return terminfo.dir();
}

// The log name is relative: the session starts the probe in its own work directory, so sessions do
// not share a log.
SessionOptions probe(std::string term = "tmux-256color", std::string locale = "C.UTF-8") {
  SessionOptions o;
  o.program = TERMINAL_PROBE;
  o.arguments = {"keys.log"};
  o.term = std::move(term);
  o.locale = std::move(locale);
  // Only the entries compiled here need TERMINFO; the other terminal types are looked up in the
  // usual places.
  if (o.term.starts_with("hb-")) o.environment = {"TERMINFO=" + extraTerminfo()};
  return o;
}

// The probe's page is up once its key count shows.
void startProbe(TmuxSession& session) {
  // ASSERT_TRUE needs a function that returns void, and it leaves only this function: the calling
  // test goes on after a failure here.
  session.start();
  ASSERT_TRUE(session.waitForText("keys: 0", 5, 3)) << session.dump();
}

// The probe ends each line with std::endl, so a line is in the file as soon as its key is handled.
// A log that cannot be opened reads as empty.
std::vector<std::string> keyLog(const TmuxSession& session) {
  std::ifstream in(session.directory() / "keys.log");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(TerminalGlyphs, EveryCodeShowsAsItsCodePage437Glyph) {
  TmuxSession session(probe());
  startProbe(session);
  EXPECT_EQ(session.rowText(1), "╔" + repeat("═", 78) + "╗");
  // Code 1 follows the 15 characters of "terminal probe ", which start at column 3: 3 + 15 = 18.
  EXPECT_EQ(session.textAt(2, 18, 1), "☺");
  // The probe puts 32 codes on a row from column 3, so code 65 is on row 8 + 65 / 32 = 10, in
  // column 3 + 65 % 32 = 4.
  for (int row = 0; row < 8; ++row)
    EXPECT_EQ(session.textAt(8 + row, 3, 32), glyphs(row * 32, 32)) << "codes from " << row * 32;
}

TEST(TerminalGlyphs, WithoutUtf8TheLineDrawingSetAndAsciiStandIn) {
  TmuxSession session(probe("tmux-256color", "C"));
  startProbe(session);
  // tmux reads back the line-drawing set as the letters that select it.
  EXPECT_EQ(session.rowText(1), "l" + repeat("q", 78) + "k");
  EXPECT_EQ(session.textAt(2, 18, 1), "o");          // the smiley
  // Row 12 starts with code (12 - 8) * 32 = 128, so these are codes 128 to 131, each replaced by
  // its base letter.
  EXPECT_EQ(session.textAt(12, 3, 4), "Cuea");       // Ç ü é â
  EXPECT_EQ(session.lookAt(3, 3).bg, "48;5;130");    // colours stay
}

// A look holds colours as the SGR parameters tmux reports, with an empty string for the terminal's
// default colour. The flags after them are bold, blink and reverse.
struct DepthCase {
  const char* term;
  CellLook brown;   // 15 on 6
  CellLook yellow;  // 30 on 1: blinking yellow on blue
  CellLook paper;   // 4 on 7, where the program shows what is typed
};

// GoogleTest finds this by argument-dependent lookup and names the terminal in a failure instead
// of dumping the bytes of the struct.
void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.term; }

class TerminalColours : public testing::TestWithParam<DepthCase> {};

TEST_P(TerminalColours, ShowThePcColoursAsTheTerminalCan) {
  const DepthCase& c = GetParam();
  TmuxSession session(probe(c.term));
  startProbe(session);
  // Columns 3, 10 and 25 are the first letters of BROWN, BLINK and RED ON WHITE on the probe's
  // third row.
  EXPECT_EQ(session.lookAt(3, 3), c.brown);
  EXPECT_EQ(session.lookAt(3, 10), c.yellow);
  EXPECT_EQ(session.lookAt(3, 25), c.paper);
  // An empty foreground marks the case without colours. There equal colours cannot hide the word
  // HIDDEN at column 17, so its six cells must hold spaces.
  if (c.brown.fg.empty()) {
    EXPECT_EQ(session.textAt(3, 17, 6), "      ");  // blue on blue stays unseen
  }
}

// PC colours number red and blue the other way round from SGR: PC 6 (brown) is SGR 43, PC 1 (blue)
// is 44 and PC 4 (red) is 31. With 16 colours the bright ones have codes of their own, so 15
// becomes 97; "screen" has 8, so 15 becomes 37 with bold.
INSTANTIATE_TEST_SUITE_P(
    Depths, TerminalColours,
    testing::Values(
        DepthCase{"tmux-256color", {"38;5;231", "48;5;130"}, {"38;5;227", "48;5;19", false, true},
                  {"38;5;124", "48;5;248"}},
        DepthCase{"hb-direct", {"38;2;255;255;255", "48;2;170;85;0"}, {"38;2;255;255;85", "48;2;0;0;170", false, true},
                  {"38;2;170;0;0", "48;2;170;170;170"}},
        DepthCase{"hb-16color", {"97", "43"}, {"93", "44", false, true}, {"31", "47"}},
        DepthCase{"screen", {"37", "43", true}, {"33", "44", true, true}, {"31", "47"}},
        // xterm-mono has no blink.
        DepthCase{"xterm-mono", {"", "", true}, {"", "", true}, {"", "", false, false, true}}),
    [](const testing::TestParamInfo<DepthCase>& depth) {
      // Test names may not contain a hyphen: "hb-16color" becomes "hb16color".
      std::string name = depth.param.term;
      std::erase(name, '-');
      return name;
    });

TEST(TerminalKeys, ArriveAsThePcKeyboardReportsThem) {
  struct Typed {
    std::vector<std::string> tmuxKeys;  // named keys, or one literal text
    bool literal;
    std::vector<std::string> logged;
  };
  // The rows run in order against one probe. Q has to come last, because it ends the probe once it
  // is logged, and the capital letters the probe acts on (C, Z, A, S) must stay out of the other
  // rows.
  const std::vector<Typed> typed = {
      {{"Left", "Right", "Up", "Down"}, false, {"00 4b", "00 4d", "00 48", "00 50"}},
      {{"Home", "End", "PPage", "NPage", "IC", "DC"}, false, {"00 47", "00 4f", "00 49", "00 51", "00 52", "00 53"}},
      {{"F1", "F10", "F11", "F12"}, false, {"00 3b", "00 44", "00 85", "00 86"}},
      {{"S-F1", "C-F1", "M-F1", "C-Left", "C-Right", "BTab"}, false,
       {"00 54", "00 5e", "00 68", "00 73", "00 74", "00 0f"}},
      {{"M-1", "M-q", "M-="}, false, {"00 78", "00 10", "00 83"}},
      {{"Enter", "C-j", "BSpace", "C-h", "Tab"}, false, {"0d", "0d", "08", "08", "09"}},
      {{"aé½╬€中"}, true, {"61", "82", "ab", "ce", "00 ff", "00 ff"}},  // € and 中: no code
      // Keys typed while the program waits stay queued, in order.
      {{"Wxyz"}, true, {"57", "78", "79", "7a"}},
      // Esc alone is Esc once the escape delay is over.
      {{"Escape"}, false, {"1b"}},
      {{"Q"}, true, {"51"}},
  };
  TmuxSession session(probe());
  startProbe(session);
  std::vector<std::string> expected;
  for (const Typed& t : typed) {
    // Each row is read before the next is sent, so that no Esc of one row
    // meets the start of the next.
    if (!expected.empty()) {
      // The space after the number matters: without it "keys: 4" would also match "keys: 40". The
      // probe writes two spaces after its count.
      ASSERT_TRUE(session.waitForText("keys: " + std::to_string(expected.size()) + " ", 5, 3)) << session.dump();
    }
    if (t.literal) {
      session.type(t.tmuxKeys.front());
    } else {
      for (const std::string& k : t.tmuxKeys) session.press({k});
    }
    // Added after sending, so at the top of the next round the size is the number of keys the
    // probe should have counted.
    expected.insert(expected.end(), t.logged.begin(), t.logged.end());
  }
  // The exit shows that Q was read, so the log is complete before it is compared.
  ASSERT_EQ(session.waitForExit(), 0) << session.dump();
  EXPECT_EQ(keyLog(session), expected);
}

TEST(TerminalSize, TooSmallShowsANoticeAndEveryResizeRedraws) {
  TmuxSession session(probe());
  startProbe(session);
  // The 25 rows of the full page, the reference for each size below.
  const std::vector<std::string> page = session.screen();

  session.resize(60, 20);
  ASSERT_TRUE(session.waitForText("homebooks needs a terminal of at least 80x24;", 1, 1)) << session.dump();
  EXPECT_TRUE(session.waitForText("this one is 60x20. Please enlarge it.")) << session.dump();

  session.resize(80, 24);  // row 25 is cut
  ASSERT_TRUE(session.waitForText("ROW24", 24, 3)) << session.dump();
  EXPECT_EQ(session.screen(), std::vector<std::string>(page.begin(), page.begin() + 24));

  // The spare 10 columns and 5 rows are halved: 5 columns to the left and 2 rows above put the
  // page's corner at row 3, column 6.
  session.resize(90, 30);  // centred, with the border colour around
  ASSERT_TRUE(session.waitForText("╔", 3, 6)) << session.dump();
  for (int row = 0; row < 25; ++row) EXPECT_EQ(session.textAt(3 + row, 6, 80), page[row]) << "row " << row + 1;
  // The page covers columns 6 to 85, so (3,5) and (3,86) touch it on either side; the other two
  // cells are opposite corners of the window.
  for (auto [row, col] : {std::pair{1, 1}, {3, 5}, {3, 86}, {30, 90}})
    EXPECT_EQ(session.lookAt(row, col).bg, "48;5;130") << row << "," << col;

  session.resize(80, 25);
  ASSERT_TRUE(session.waitForText("╔", 1, 1)) << session.dump();
  EXPECT_EQ(session.screen(), page);
}

TEST(TerminalCaret, ShowsOnlyWhileTheProgramAsksForIt) {
  TmuxSession session(probe());
  startProbe(session);
  EXPECT_FALSE(session.cursor().visible);
  session.press({"C"});
  // The key is handled some time after press returns, so the caret is polled for. Cursor counts
  // from 1, as the probe's own caret position does.
  EXPECT_TRUE(session.waitUntil([&] { return session.cursor() == Cursor{6, 20, true}; })) << session.dump();
  session.press({"C"});
  EXPECT_TRUE(session.waitUntil([&] { return !session.cursor().visible; }));
}

TEST(TerminalOutput, AnUnchangedPageSendsNothingAndOneCellLittle) {
  TmuxSession session(probe());
  startProbe(session);
  session.press({"Z", "Q"});
  ASSERT_EQ(session.waitForExit(), 0) << session.dump();
  const std::vector<std::string> log = keyLog(session);
  // The lines are the key Z, its two measurements and the key Q.
  ASSERT_EQ(log.size(), 4u);
  // This covers three calls of show in a row with the page and caret already on the screen.
  EXPECT_EQ(log[1], "unchanged 0");
  // The number is what follows the first space, as in "one-cell 40".
  const int oneCell = std::stoi(log[2].substr(log[2].find(' ') + 1));
  EXPECT_GT(oneCell, 0);
  EXPECT_LT(oneCell, 100);  // a cursor move, the colours, the cell, not a repaint
}

// One way to end the probe and the status a shell gives for it: 128 plus the signal number, so 143
// for SIGTERM (15).
struct WayOut {
  const char* name;
  std::function<void(TmuxSession&)> leave;
  int status;
};

void PrintTo(const WayOut& w, std::ostream* out) { *out << w.name; }

class TerminalRestore : public testing::TestWithParam<WayOut> {};

TEST_P(TerminalRestore, EveryWayOutGivesTheTerminalBack) {
  TmuxSession session(probe());
  startProbe(session);
  GetParam().leave(session);
  // The wrapper script writes the modes after the run before it writes the status, so both mode
  // texts are complete once this returns.
  ASSERT_EQ(session.waitForExit(), GetParam().status) << session.dump();
  EXPECT_EQ(session.terminalModesAfter(), session.terminalModesBefore());
  EXPECT_FALSE(session.alternateScreen());
  EXPECT_FALSE(session.keypadTransmit());
  EXPECT_TRUE(session.cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalRestore,
    testing::Values(WayOut{"Quit", [](TmuxSession& s) { s.press({"Q"}); }, 0},
                    WayOut{"CtrlC", [](TmuxSession& s) { s.press({"C-c"}); }, 128 + SIGINT},
                    WayOut{"Sigterm", [](TmuxSession& s) { s.signal(SIGTERM); }, 128 + SIGTERM},
                    WayOut{"Sighup", [](TmuxSession& s) { s.signal(SIGHUP); }, 128 + SIGHUP},
                    WayOut{"SigtermWhileWaiting", [](TmuxSession& s) {
                             // W keeps the probe in waitSeconds for a second, so that the signal
                             // can arrive there and not in readKey.
                             s.press({"W"});
                             s.signal(SIGTERM);
                           }, 128 + SIGTERM},
                    WayOut{"Abort", [](TmuxSession& s) { s.press({"A"}); }, 128 + SIGABRT},
                    WayOut{"Segfault", [](TmuxSession& s) { s.press({"S"}); }, 128 + SIGSEGV}),
    [](const testing::TestParamInfo<WayOut>& way) { return std::string(way.param.name); });

// The probe logs its keys to the file it is given; homebooks takes no
// argument for its full-screen program.
std::vector<std::string> argumentsOf(const char* program) {
  // Comparing through a string_view compares the text; two const char* would compare addresses.
  return program == std::string_view(TERMINAL_PROBE) ? std::vector<std::string>{"keys.log"} : std::vector<std::string>{};
}

TEST(TerminalRefusal, WithoutATerminalOneLineAndStatus1) {
  for (const char* program : {TERMINAL_PROBE, HOMEBOOKS_PROGRAM}) {
    std::vector<std::string> command = {program};
    for (const std::string& a : argumentsOf(program)) command.push_back(a);
    const Finished run = runWithoutTerminal(command);
    EXPECT_EQ(run.status, 1) << program;
    const std::string name = fs::path(program).filename().string();
    // The output holds standard output and standard error together, so equality also rules out any
    // further line or escape sequence.
    EXPECT_EQ(run.output, name + ": standard input is not a terminal\n");
  }
}

TEST(TerminalRefusal, TerminalsThatCannotRunItAreNamed) {
  struct Refused {
    const char* term;
    const char* shellCommand;  // how the probe is run
    const char* reason;
  };
  for (const char* program : {TERMINAL_PROBE, HOMEBOOKS_PROGRAM}) {
    for (const Refused& r : {
             Refused{"dumb", "exec \"$0\" \"$@\"", "\"dumb\" cannot place the cursor"},
             Refused{"no-such-terminal", "exec \"$0\" \"$@\"", "\"no-such-terminal\" is unknown"},
             Refused{"tmux-256color", "exec \"$0\" \"$@\" > out", "standard output is not a terminal"},
         }) {
      SessionOptions o = probe(r.term);
      // After -c and its command, sh takes the next word as $0 and the rest as "$@", so the
      // program path needs no quoting. exec puts the program in the shell's place. In the third
      // case only standard output goes to a file, and the message still reaches the pane through
      // standard error.
      o.arguments = {"-c", r.shellCommand, program};
      for (const std::string& a : argumentsOf(program)) o.arguments.push_back(a);
      o.program = "/bin/sh";
      TmuxSession session(o);
      session.start();
      EXPECT_EQ(session.waitForExit(), 1) << program << " on " << r.term << "\n" << session.dump();
      const std::string name = fs::path(program).filename().string();
      EXPECT_TRUE(session.waitForText(name + ": ", 1, 1)) << session.dump();
      // Searched for on the whole screen, since its column depends on the length of the program's
      // name.
      EXPECT_TRUE(session.waitForText(r.reason)) << session.dump();
    }
  }
}

}  // namespace
}  // namespace hb::e2e
