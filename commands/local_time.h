// The local date and time a command runs at, which dates the copies it
// keeps and tells what year has not come yet.
#pragma once

#include <ctime>

namespace hb {

std::tm localNow();

}  // namespace hb
