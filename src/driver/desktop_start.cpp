/*
 * Scans for installed examples that hold a field file and lets the user pick one by number. Both
 * public functions start from the same scan, which sorts and caps the list, so they agree as long
 * as the disk does not change between them. The choosing loop draws the page, reads an answer and
 * repeats until the answer names an entry or leaves. It needs a display set up beforehand; listing
 * the folders does not.
 */
#include "driver/desktop_start.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/field_file_advice.h"
#include "platform/io/console.h"
#include "platform/io/formatted_input.h"
#include "platform/screen/cp866.h"
#include "platform/screen/screen.h"

namespace {

namespace fs = std::filesystem;

struct Example {
    fs::path folder;
    std::string what;  // UTF-8
    // -1 for a folder that is not in kKnown: the page then shows no type beside it.
    int problemType = -1;
};

// The bundled examples by their folders' names; another folder is listed
// by its name alone.
struct KnownExample {
    std::string_view name, what;
    int problemType;
};
// The order here is also the order on the page.
constexpr KnownExample kKnown[] = {
    {"floor-slab", "опирание плиты перекрытия на кирпичную стену", 0},
    {"panel-joint", "вертикальный стык трёхслойных панелей", 0},
    {"wall-corner", "наружный угол кирпичных стен", 1},
    {"corner-panel-joint", "угловой стык трёхслойных панелей", 1},
    {"iso10211-case1", "EN ISO 10211, случай 1: половина колонны", 1},
    {"iso10211-case2", "EN ISO 10211, случай 2: четыре материала", 1},
};

// As many as the page has rows for.
constexpr std::size_t kMostExamples = 9;

std::vector<Example> installedExamples() {
    std::vector<Example> examples;
    const fs::path root = InstalledExamplesFolder();
    if (root.empty()) return examples;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // A folder without VARNFLD can leave `ec` set. The increment that `continue` leads to sets
        // it anew before the loop tests it, so such a folder is skipped and does not end the scan.
        if (!fs::is_regular_file(it->path() / "VARNFLD", ec)) continue;
        Example example{it->path(), it->path().filename().string(), -1};
        for (const KnownExample& known : kKnown)
            if (known.name == example.what) {
                example.what = std::string(known.what);
                example.problemType = known.problemType;
            }
        examples.push_back(example);
    }
    // The bundled ones in their own order, then the others by name.
    const auto rank = [](const Example& e) {
        // Compared by folder name, because `what` already holds the title of a known example.
        for (std::size_t i = 0; i < std::size(kKnown); ++i)
            if (kKnown[i].name == e.folder.filename().string()) return i;
        return std::size(kKnown);
    };
    std::sort(examples.begin(), examples.end(), [&](const Example& a, const Example& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.folder.filename() < b.folder.filename();
    });
    // Cut only after sorting, so the bundled ones stay: with all six and five others, the last two
    // of the others are dropped.
    if (examples.size() > kMostExamples) examples.resize(kMostExamples);
    return examples;
}

// UTF-8 as the screen's CP866 bytes, cut to `columns`; what CP866 lacks as '?'.
std::string screenText(std::string_view utf8, std::size_t columns = 78) {
    std::string bytes;
    // decodeUtf8 moves `i` on. Each character gives one byte, so the byte count is also the column
    // count.
    for (std::size_t i = 0; i < utf8.size() && bytes.size() < columns;) {
        const int byte = cp866::fromUnicode(cp866::decodeUtf8(utf8, i));
        bytes += static_cast<char>(byte >= 0x20 ? byte : '?');
    }
    return bytes;
}

void writeAt(int row, int column, int colour, std::string_view utf8) {
    // Room up to column 80: 78 cells from column 3, 21 from column 60.
    const std::string bytes = screenText(utf8, static_cast<std::size_t>(81 - column));
    SetTextColour(colour);
    SetTextCell(row, column);
    WriteText(bytes.data(), static_cast<int>(bytes.size()));
}

void showPage(const std::vector<Example>& examples, const fs::path& root, bool askedAgain) {
    SetBackground(0);
    SetTextColour(7);
    ClearScreen(0);
    writeAt(2, 20, 14, "VARNPLOT  *  ПРИМЕРЫ ТЕМПЕРАТУРНЫХ ПОЛЕЙ");
    int row = 4;
    if (examples.empty()) {
        writeAt(row, 3, 7, "Программа запущена без файла VARNFLD, а примеры не установлены.");
        row += 2;
    } else {
        writeAt(row, 3, 7, "Программа запущена без файла VARNFLD. Выберите пример:");
        row += 2;
        for (std::size_t i = 0; i < examples.size(); ++i, ++row) {
            writeAt(row, 5, 15, std::to_string(i + 1) + "   " + examples[i].what);
            if (examples[i].problemType >= 0)
                writeAt(row, 60, 7, "тип задачи " + std::to_string(examples[i].problemType));
        }
        writeAt(row + 1, 5, 7, "0   выход");
        row += 3;
    }
    writeAt(row, 3, 11, "Свой файл VARNFLD откройте в файловом менеджере:");
    writeAt(row + 1, 3, 11, "\"Открыть с помощью\" -> VARNPLOT, или в терминале: varnplot ПАПКА");
    // With nine examples the list fills rows 6 to 14, the exit line is on 16 and this one on 21,
    // just above the prompt on 22; a tenth would put it on the prompt's row.
    if (!root.empty()) writeAt(row + 3, 3, 7, "Примеры лежат в " + root.string());
    if (askedAgain)
        writeAt(24, 3, 12,
                "Нет такого примера: введите число от 0 до " + std::to_string(examples.size()) + '.');
    // Written after the message on row 24, so that the prompt is the last text before the answer
    // is read.
    writeAt(22, 3, 10,
            examples.empty() ? "* ? * ДЛЯ ВЫХОДА НАЖМИТЕ \"ENTER\" " : "* ? * ВВЕДИТЕ НОМЕР ПРИМЕРА ");
}

}  // namespace

std::vector<fs::path> OfferedExampleFolders() {
    std::vector<fs::path> folders;
    for (const Example& example : installedExamples()) folders.push_back(example.folder);
    return folders;
}

fs::path ChooseExample() {
    // Taken once, so a number keeps its meaning however often the page is redrawn.
    const std::vector<Example> examples = installedExamples();
    const fs::path root = InstalledExamplesFolder();
    bool askedAgain = false;
    for (;;) {
        showPage(examples, root, askedAgain);
        const FreeFormAnswer answer = ReadAnswer();
        if (examples.empty()) return {};
        if (answer.kind == FreeFormAnswer::Kind::Value) {
            if (answer.value == 0) return {};
            if (answer.value > 0 && static_cast<std::size_t>(answer.value) <= examples.size())
                return examples[static_cast<std::size_t>(answer.value) - 1].folder;
        }
        // A blank answer leaves the flag as it was: at first it only redraws the page, and after a
        // wrong number the message stays.
        askedAgain = answer.kind != FreeFormAnswer::Kind::Blank || askedAgain;
    }
}
