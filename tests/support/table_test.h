// One shape for every table of cases: an input, the output expected of it,
// and the function under test that maps one to the other. A new table is a
// list of rows, not a new struct and loop.
#pragma once

#include <initializer_list>

#include <gtest/gtest.h>

namespace hb::test {

template <class In, class Out>
struct TestCase {
  In in;
  Out out;
};

// Checks every row, naming the input of each row that fails.
template <class In, class Out, class F>
void expectResultMatches(std::initializer_list<TestCase<In, Out>> cases, F&& function) {
  for (const TestCase<In, Out>& c : cases)
    EXPECT_EQ(function(c.in), c.out) << "for input " << ::testing::PrintToString(c.in);
}

}  // namespace hb::test
