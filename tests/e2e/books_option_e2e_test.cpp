// The full-screen program with --books DIR: on a real terminal it reads and
// saves the record files of DIR, and none in the directory it runs in.
#include <gtest/gtest.h>

#include "tests/support/homebooks_session.h"

namespace hb::e2e {
namespace {

TEST(BooksOption, TheFullScreenProgramSavesIntoTheBooksItIsGiven) {
  SessionOptions options = homebooksOptions();
  options.arguments = {"--books", "books"};
  Homebooks app(options);
  const std::filesystem::path books = app.directory() / "books";
  std::filesystem::create_directory(books);
  const StoredMonth kept{1996, "JANUARY", {100, 50, 25}, 175};
  test::writeBytes(books / "INCOME.REC", test::recordFileBytes(kIncome.layout(), {kept}));
  ASSERT_TRUE(app.startAtMainMenu());

  app.openNewMonth(kIncome, "2", "97");
  app.typeLines({"10", "", ""});
  ASSERT_TRUE(app.expectText("  S=Save/Continue,  E=Save/Exit,  R=Redo", kMessageLine.at));
  app.type("E");
  ASSERT_TRUE(app.atMainMenu());
  app.type("1");
  app.expectLeftCleanly(0);
  // The save found the month already kept there and took the slot after it.
  EXPECT_EQ(test::readBytes(books / "INCOME.REC"),
            test::recordFileBytes(kIncome.layout(), {kept, {1997, "FEBRUARY", {10, 0, 0}, 10}}));
  EXPECT_FALSE(std::filesystem::exists(app.directory() / "INCOME.REC"));
}

}  // namespace
}  // namespace hb::e2e
