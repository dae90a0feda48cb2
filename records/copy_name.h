// The name of a copy of a record file kept beside it or in a directory of
// copies: the file's name with the date and time it was taken.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "records/ledger_file.h"

namespace hb {

// INCOME.REC copied at 14:05:09 on 22 December 2026 is
// INCOME-20261222-140509.REC.
std::string datedCopyName(const RecordLayout& layout, const std::tm& at);
// The same for any file of the books: TARGETS-20261222-140509.CSV.
std::string datedCopyName(std::string_view fileName, const std::tm& at);

// The history's copy of INCOME.REC on 22 December 2026 is
// INCOME-20261222.REC.
std::string dayCopyName(const RecordLayout& layout, const std::tm& day);

}  // namespace hb
