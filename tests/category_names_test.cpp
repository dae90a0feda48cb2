// The names the commands give the categories are the amounts forms' own:
// each stands in its form's source right of the marker of its field, as the
// user sees it on the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/page.h"
#include "expense/expense_ledger.h"
#include "income/income_ledger.h"
#include "records/ledger_layouts.h"
#include "screens/screen_image.h"
#include "screens/screen_source.h"
#include "tests/support/headless_backend.h"

namespace hb {
namespace {

// The page a screen source shows, compiled from screens/ of the source tree.
Page pageOfSource(const std::string& name) {
  std::ifstream in(std::filesystem::path(HOMEBOOKS_SCREEN_SOURCES) / (name + ".screen"));
  std::stringstream text;
  text << in.rdbuf();
  Page page;
  placeScreenImage(page, parseScreenImage(compileScreenSource(text.str(), name), name), Placement::PageStart);
  return page;
}

struct NamedLedger {
  const LedgerKind& kind;
  const LedgerScreen& form;
};

const NamedLedger kLedgers[] = {
    {kIncomeLedger, kIncomeScreen},
    {kExpenseLedger, kExpenseScreen},
};

TEST(CategoryNames, StandRightOfTheirMarkersOnTheAmountsForms) {
  for (const NamedLedger& l : kLedgers) {
    const Page page = pageOfSource(std::string(l.form.amountsImage));
    ASSERT_EQ(l.kind.categories.size(), l.form.fields.size());
    for (std::size_t k = 0; k < l.form.fields.size(); ++k) {
      const Marker& marker = l.form.fields[k].marker;
      const std::string name(l.kind.categories[k]);
      SCOPED_TRACE(std::string(l.form.amountsImage) + " field " + std::string(marker.text) + ": " + name);
      // "k Name", then a blank or a leader dot (CP437 0xFA) or the box's side.
      const Position caption{marker.at.row, marker.at.col + static_cast<int>(marker.text.size()) + 1};
      EXPECT_EQ(textAt(page, marker.at, static_cast<int>(marker.text.size())), marker.text);
      EXPECT_EQ(textAt(page, caption, static_cast<int>(name.size())), name);
      const std::uint8_t after = page.at({caption.row, caption.col + static_cast<int>(name.size())}).ch;
      EXPECT_TRUE(after == ' ' || after == 0xFA || after == 0xB3) << "followed by code " << int(after);
    }
  }
}

}  // namespace
}  // namespace hb
