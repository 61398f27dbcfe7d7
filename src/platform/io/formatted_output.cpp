/*
 * Walks an edit list's steps once, appending text, blanks and the integer to the last record until
 * a slash opens another. The overload without steps parses the list first and passes them on.
 * FormatIntegerField lays out the number.
 */
#include "platform/io/formatted_output.h"

#include <charconv>

#include "platform/io/edit_list.h"

std::string FormatIntegerField(std::int32_t value, int width) {
    if (width <= 0) return {};
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(result.ptr - digits);
    if (length > width) return std::string(static_cast<std::size_t>(width), '*');
    std::string field(static_cast<std::size_t>(width - length), ' ');
    field.append(digits, result.ptr);
    return field;
}

std::vector<std::string> BuildOutputRecords(std::string_view editList, std::optional<std::int32_t> value) {
    return BuildOutputRecords(editList, editlist::Parse(editList), value);
}

std::vector<std::string> BuildOutputRecords(std::string_view editList,
                                            const std::vector<editlist::Step>& steps,
                                            std::optional<std::int32_t> value) {
    using editlist::Step;
    std::vector<std::string> records(1);
    for (const Step& step : steps) {
        // Fetched anew for each step, since emplace_back may move the records.
        std::string& record = records.back();
        if (step.isData()) {
            // With (I2,2X,I3) and 7 the walk ends at I3, and the two blanks before it stay in the
            // record.
            if (!value) break;
            if (step.kind != Step::Kind::Integer)
                throw editlist::EditListError("edit list " + std::string(editList) +
                                              ": an integer value meets an F or A item");
            record += FormatIntegerField(*value, step.width);
            // Marks the value as used, so the next data item ends the walk and the check after the
            // loop passes.
            value.reset();
            continue;
        }
        switch (step.kind) {
        case Step::Kind::Text: record += step.text; break;
        case Step::Kind::Skip: record.append(static_cast<std::size_t>(step.width), ' '); break;
        case Step::Kind::RecordEnd: records.emplace_back(); break;
        default: break;
        }
    }
    if (value)
        throw editlist::EditListError("edit list " + std::string(editList) +
                                      ": a value is given but the list has no I item for it");
    return records;
}
