// The shipped screen images and their compiler: every image loads, the cells
// the program writes over suit its colours, and sources and images turn into
// each other without losing a byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/page.h"
#include "expense/expense_ledger.h"
#include "forms/cells.h"
#include "forms/form.h"
#include "income/income_ledger.h"
#include "screens/screen_image.h"
#include "screens/screen_source.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

// Checks the built screen images against what the program expects of them, then the compiler that
// turns text sources into images and back. The shipped-screen tests read each image from the build
// directory and compare its header, its cells under the program's own field tables, and its bytes
// after a round trip. The source tests do the same with small images and sources made here,
// including ones that must be refused with an exact position. The last test runs the compiler as a
// separate process and looks at its exit status, its error output and the files it leaves.
const std::filesystem::path kBuilt = HOMEBOOKS_BUILT_SCREENS;

ScreenImage builtImage(const std::string& name) {
  return parseScreenImage(test::readBytes(kBuilt / name), name);
}

// The cell as it shows once the image is loaded the way the program loads it.
Cell shownCell(const ScreenImage& image, Position p) {
  // Only an image with a nonzero offset is placed by its header. A partial image therefore leaves
  // cells outside its rows at whatever a new Page holds.
  Page page;
  placeScreenImage(page, image, image.offset == 0 ? Placement::PageStart : Placement::HeaderOffset);
  return page.at(p);
}

TEST(ShippedScreens, EveryImageLoadsWithItsOffsetAndLength) {
  struct Expected {
    const char* name;
    std::uint16_t offset;
    std::size_t length;
  };
  // The opening screens after the first each save only the rows they add.
  const Expected partial[] = {{"ADVER.002", 160, 7 * 160},
                              {"ADVER.003", 8 * 160, 11 * 160},
                              {"ADVER.004", 4 * 160, 3 * 160},
                              {"ADVER.005", 20 * 160, 3 * 160}};
  for (const char* name : test::kScreenNames) {
    SCOPED_TRACE(name);
    ScreenImage image = builtImage(name);
    EXPECT_EQ(image.segment, kColourTextSegment);
    // An image not listed in the table above must be a full page starting at offset 0.
    Expected expected{name, 0, kPageBytes};
    for (const Expected& p : partial) {
      // Both names are C strings, so one side is made a std::string to compare the text and not
      // the pointers.
      if (std::string(p.name) == name) expected = p;
    }
    EXPECT_EQ(image.offset, expected.offset);
    EXPECT_EQ(image.data.size(), expected.length);
  }
}

// A run of cells the program writes over on one image, in the colours it
// writes there; where it prints texts shorter than the run, the image must
// leave the run blank or leftovers would show.
struct WrittenRun {
  std::string_view image;
  CellRun cells;
  Colours colours;
  bool blank;
};

// The width of a money field is taken from formatting zero, so the runs below follow the mask if
// its layout changes.
int maskWidth(MoneyMask mask) { return static_cast<int>(formatMoney(0, mask).size()); }

// Every run the forms of one ledger write over, from the cells table and
// the ledger's own tables.
void addLedgerRuns(std::vector<WrittenRun>& runs, const NewEntryForm& newEntry, const LookupForm& lookup) {
  const LedgerScreen& ledger = newEntry.ledger;
  for (std::string_view heading : {newEntry.headingImage, lookup.headingImage}) {
    // Markers are checked for background only: the run is as wide as the marker's own text, which
    // covers it completely, so nothing of the image can show through.
    for (const Marker& m : {kMonthMarker, kYearMarker, kChoiceMarkers[0], kChoiceMarkers[1]})
      runs.push_back({heading, {m.at, static_cast<int>(m.text.size())}, colour::kHeadingAwaited, false});
  }
  // Fields are checked for blanks as well, since an answer may be shorter than its field.
  runs.push_back({newEntry.headingImage, kMonthField, colour::kPrompt, true});
  runs.push_back({newEntry.headingImage, kNewYearField, colour::kPrompt, true});
  runs.push_back({lookup.headingImage, kLookupYearField, colour::kPrompt, true});
  runs.push_back({ledger.instructionImage, kConfirmField, colour::kHidden, true});

  const std::string_view form = ledger.amountsImage;
  runs.push_back({form, kHeaderLine, colour::kFormDone, true});
  runs.push_back({form, kMessageLine, colour::kPrompt, true});
  runs.push_back({form, kMonthAnswer, colour::kAnswer, true});
  runs.push_back({form, kTotalBox, colour::kPrompt, true});  // the colours the box is blanked out in
  for (const AmountField& field : ledger.fields) {
    // Each amount field gives two runs: its marker, checked for background, and its value, which
    // must also be blank for the full width of the amount mask.
    runs.push_back({form, {field.marker.at, static_cast<int>(field.marker.text.size())}, colour::kFormAwaited, false});
    runs.push_back({form, {field.value, maskWidth(MoneyMask::Amount)}, colour::kAmount, true});
  }
  runs.push_back({form, {ledger.totalAt, maskWidth(MoneyMask::Total)}, ledger.totalColours, true});
  // The blanks left of a total run on up to the total's last cell.
  if (const CellRun& blanks = newEntry.amounts.totalBlanks; blanks.width > 0) {
    // totalEnd is the column just after the total. With a total at column 60 that is 10 wide it is
    // 70, and blanks starting at column 50 then give a run of 20, columns 50 to 69.
    const int totalEnd = ledger.totalAt.col + maskWidth(MoneyMask::Total);
    runs.push_back({form, {blanks.at, totalEnd - blanks.at.col}, colour::kHidden, true});
  }
}

TEST(ShippedScreens, CellsTheProgramWritesSuitItsColours) {
  std::vector<WrittenRun> runs = {{"VELM.002", kMenuDate, colour::kDate, true}};
  // Both ledgers go through the same function, so a field added to either one's table is checked
  // here without a change to this test.
  addLedgerRuns(runs, kIncomeNewEntry, kIncomeLookup);
  addLedgerRuns(runs, kExpenseNewEntry, kExpenseLookup);

  for (const WrittenRun& run : runs) {
    ScreenImage image = builtImage(std::string(run.image));
    // The cells are checked one at a time, so that a failure names the image, row and column to
    // correct in its source.
    for (int col = run.cells.at.col; col < run.cells.at.col + run.cells.width; ++col) {
      const Position p{run.cells.at.row, col};
      SCOPED_TRACE(std::string(run.image) + " (" + std::to_string(p.row) + "," + std::to_string(col) + ")");
      Cell cell = shownCell(image, p);
      // Bits 4 to 6 of an attribute are the background; the mask drops bit 7. For 0x4E this gives
      // 4. The foreground is not compared, because the program brings its own when it writes the
      // cell.
      EXPECT_EQ((cell.attr >> 4) & 0x07, run.colours.bg);
      if (run.blank) {
        EXPECT_EQ(cell.ch, ' ');
      }
    }
  }
}

TEST(ShippedScreens, EveryImageDecompilesToASourceOfTheSameBytes) {
  for (const char* name : test::kScreenNames) {
    SCOPED_TRACE(name);
    auto bytes = test::readBytes(kBuilt / name);
    // The comparison starts from the image's bytes, so header, data and anything after them must
    // all survive the trip through text.
    EXPECT_EQ(compileScreenSource(decompileScreenImage(bytes, name), name), bytes);
  }
}

// Makes an image file that may disagree with its own header: trailer is added after the data
// without being counted in the length, and a statedLength of 0 or more replaces the length field.
// The default of -1 keeps the true length.
std::vector<std::uint8_t> fileBytes(std::uint16_t offset, std::vector<std::uint8_t> data,
                                    std::vector<std::uint8_t> trailer = {}, int statedLength = -1) {
  auto bytes = encodeScreenImage({0xB800, offset, std::move(data)});
  if (statedLength >= 0) {
    // Low byte first: a stated length of 4000 becomes 0xA0 in byte 5 and 0x0F in byte 6.
    bytes[5] = static_cast<std::uint8_t>(statedLength & 0xFF);
    bytes[6] = static_cast<std::uint8_t>(statedLength >> 8);
  }
  bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  return bytes;
}

TEST(ScreenSourceRoundTrip, ImagesOfAnyShapeComeBackByteForByte) {
  // Each character code is paired with the 16 attributes whose low four bits are ch % 16, so code
  // 0x41 gets 0x01, 0x11 and so on up to 0xF1. That makes 8192 bytes, more than the 4000 of a
  // page.
  std::vector<std::uint8_t> everyCode;  // all 256 characters, each in all 256 attributes
  for (int ch = 0; ch < 256; ++ch)
    for (int attr = 0; attr < 256; attr += 16) everyCode.insert(everyCode.end(), {std::uint8_t(ch), std::uint8_t(attr + ch % 16)});
  std::vector<std::uint8_t> oddPage(2001);
  // Multiplying by 7 and keeping the low byte runs through all 256 values before repeating, so a
  // shifted or swapped byte shows up.
  for (std::size_t i = 0; i < oddPage.size(); ++i) oddPage[i] = static_cast<std::uint8_t>(i * 7);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  };
  const Case cases[] = {
      {"every code and attribute, past the page", fileBytes(0, everyCode)},
      {"odd offset and odd length", fileBytes(161, oddPage)},
      {"offset in the middle of a row", fileBytes(171, {'A', 0x1E, 'B'})},
      {"no data at all", fileBytes(0, {})},
      {"bytes after the data", fileBytes(160, {'x', 0x07}, {0x1A, 0x00})},
      {"length field past the end of the file", fileBytes(0, {'x', 0x07, 'y'}, {}, 4000)},
      {"another segment", [] {
         auto b = fileBytes(0, {'x', 0x07});
         // Byte 2 is the high byte of the segment, so this turns 0xB800 into 0xB000.
         b[2] = 0xB0;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string source = decompileScreenImage(c.file, "image");
    // The generated source is printed on a mismatch, as it is what shows which setting or row went
    // wrong.
    EXPECT_EQ(compileScreenSource(source, "image.screen"), c.file) << source;
  }
}

TEST(ScreenSourceRoundTrip, SourceLayersMapToCellsThroughTheLegend) {
  std::string row(80, ' ');
  // The drawn part is 8 cells wide but longer in bytes, since the box characters take several
  // bytes each in UTF-8. Rows are measured in cells, so the padding is the 80 blanks less 8.
  std::string glyphs = "|╔═ HB ═╗" + row.substr(8) + "|";
  // The first four cells use key b and the other 76 use key w, so the colour changes between the H
  // and the B.
  std::string colours = "|" + std::string(4, 'b') + std::string(76, 'w') + "|";
  std::string source = "# a partial image: row 2 only\noffset = 160\nlength = 160\n"
                       "b = 31 on 1\nw = 15 on 4   # white on red\n"
                       "[glyphs]\n" + glyphs + "\n[colours]\n" + colours + "\n";
  auto bytes = compileScreenSource(source, "t.screen");
  ScreenImage image = parseScreenImage(bytes, "t");
  EXPECT_EQ(image.offset, 160);
  ASSERT_EQ(image.data.size(), 160u);
  EXPECT_EQ(image.data[0], 0xC9);   // ╔
  // Foreground 31 is 15 plus 16, and the 16 becomes the blink bit: 0x80 for blink, 0x10 for
  // background 1 and 0x0F give 0x9F.
  EXPECT_EQ(image.data[1], 0x9F);   // blinking bright white on blue
  EXPECT_EQ(image.data[6], 'H');
  // Byte 9 is the attribute of the fifth cell, the first one under key w: 4 * 16 + 15 is 0x4F.
  EXPECT_EQ(image.data[9], 0x4F);   // bright white on red
}

// A one-row source whose lines are: 1 length, 2 legend, 3 [glyphs],
// 4 glyph row, 5 [colours], 6 colour row.
std::string oneRowSource(const std::string& header, const std::string& glyphRow, const std::string& colourRow) {
  return header + "\na = 7 on 1\n[glyphs]\n|" + glyphRow + "|\n[colours]\n|" + colourRow + "|\n";
}

TEST(ScreenSourceErrors, NameTheFileTheLineAndWhatIsWrong) {
  const std::string blanks(80, ' '), keys(80, 'a');
  struct Case {
    const char* what;
    std::string source;
    std::string message;
  };
  // In the expected positions the opening bar is column 1, so the first cell is column 2, the bad
  // key in the fourth cell is 6:5 and the last cell is 4:81. Columns count characters, not bytes.
  // A length of 2 saves just the first cell, which is why an x in the eightieth is refused.
  const Case cases[] = {
      {"short row", oneRowSource("length = 160", blanks.substr(1), keys),
       "t.screen:4: row has 79 cells between its bars, 80 expected"},
      {"row without its closing bar", "length = 160\n[glyphs]\n|" + blanks + "\n", "t.screen:3: a row must end with '|'"},
      {"unknown colour key", oneRowSource("length = 160", blanks, "aaaZ" + keys.substr(4)),
       "t.screen:6:5: colour key 'Z' is not in the legend"},
      {"glyph outside code page 437", oneRowSource("length = 160", "ж" + blanks.substr(1), keys),
       "t.screen:4:2: glyph 'ж' (U+0436) has no code in code page 437"},
      {"too few rows for the length", oneRowSource("length = 320", blanks, keys),
       "t.screen:3: [glyphs] has 1 row, but offset 0 and length 320 cover 2 rows, 1 to 2"},
      {"cell outside the saved bytes", oneRowSource("length = 2", blanks.substr(1) + "x", "a" + blanks.substr(1)),
       "t.screen:4:81: cell lies outside the saved bytes, its glyph must be blank"},
      {"bad colour", "length = 0\nq = 7 on 9\n[glyphs]\n[colours]\n", "t.screen:2: colour key 'q': expected 'FG on BG'"},
      {"unknown setting", "lenght = 160\n", "t.screen:1: unknown setting 'lenght'"},
      {"no length", "a = 7 on 1\n[glyphs]\n[colours]\n", "no 'length = N' setting"},
      {"invalid UTF-8", oneRowSource("length = 160", "\xC3" + blanks.substr(1), keys), "t.screen:4: not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      compileScreenSource(c.source, "t.screen");
      // A source that compiles by mistake is recorded without ending the test, so the remaining
      // cases still run.
      ADD_FAILURE() << "compiled";
    } catch (const SourceError& e) {
      // The expected text need only occur somewhere in the message, which lets a case leave out
      // the file name.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Returns the exit status, or -1 if the compiler did not exit normally, such as when a signal
// ended it. The error file is started afresh by each run, so it holds the messages of the latest
// run alone.
int runScreenc(const std::string& args, const std::filesystem::path& errors) {
  int status = std::system((std::string(SCREENC) + " " + args + " 2>" + errors.string()).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Screenc, DecompilesAndCompilesFilesAndFailsOnBadSources) {
  test::TempDir dir;
  const auto image = dir.path() / "MINE.PIC", source = dir.path() / "MINE.screen", again = dir.path() / "AGAIN.PIC";
  const auto errors = dir.path() / "errors.txt";
  // At odd offset 161 the first byte is the attribute of cell (2,1), and the data ends on the
  // character of (2,3). Both ends are half cells that the source must be able to express.
  test::writeBytes(image, fileBytes(161, {0x00, 'h', 0x8E, 'b'}));
  ASSERT_EQ(runScreenc("decompile " + image.string() + " " + source.string(), errors), 0) << readText(errors);
  ASSERT_EQ(runScreenc("compile " + source.string() + " " + again.string(), errors), 0) << readText(errors);
  EXPECT_EQ(test::readBytes(again), test::readBytes(image));

  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before the compiler starts.
  std::ofstream(source) << "length = 160\n[glyphs]\n|short|\n";
  EXPECT_EQ(runScreenc("compile " + source.string() + " " + again.string(), errors), 1);
  // The whole error output is compared, so a second message or any other text would fail the test.
  EXPECT_EQ(readText(errors), source.string() + ":3: row has 5 cells between its bars, 80 expected\n");
  EXPECT_EQ(test::readBytes(again), test::readBytes(image)) << "a failed compile leaves the old image alone";

  EXPECT_NE(runScreenc("decompile " + (dir.path() / "missing").string() + " " + source.string(), errors), 0);
  EXPECT_NE(runScreenc("assemble " + image.string() + " " + source.string(), errors), 0);
}

}  // namespace
}  // namespace hb
