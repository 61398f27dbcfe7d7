// Output records made from an edit list: the bytes of each console line,
// carriage-control character included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/edit_list.h"

// `value` right-justified in `width` positions with a minus sign when
// negative; `width` asterisks when it does not fit (I2 holds -9 to 99).
std::string FormatIntegerField(std::int32_t value, int width);

// The records that `editList` writes, with at most one integer value for its
// I item. Output stops at the first data item that has no value left, so a
// list always gives (slashes passed + 1) records. Throws
// editlist::EditListError for a malformed list, for a value that finds no I
// item, and for a value that meets an F or A item.
std::vector<std::string> BuildOutputRecords(std::string_view editList, std::optional<std::int32_t> value);
// The same from the list's steps as parsed already; `editList` only names
// the list in an error.
std::vector<std::string> BuildOutputRecords(std::string_view editList,
                                            const std::vector<editlist::Step>& steps,
                                            std::optional<std::int32_t> value);
