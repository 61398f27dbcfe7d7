// The problem-type dialogue: the explanation page, Table 1 with pictures of
// typical building details, and the questions for the type and for changes.
// Where each page starts on the screen is left to the console's pending-line
// rule; nothing here positions text by hand.
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/io/console.h"
#include "platform/screen/cp866.h"
#include "platform/screen/screen.h"
#include "state/shared_state.h"
#include "textscreens/text_screens.h"

namespace {

// The lengths of the quoted texts of an edit list, in order, so that every
// text's length is checked where it is written. A doubled apostrophe inside a
// text stands for one character.
template <std::size_t K>
consteval std::array<int, K> QuotedTextLengths(std::string_view list) {
    std::array<int, K> lengths{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] != '\'') continue;
        int length = 0;
        for (++i;; ++i) {
            if (i >= list.size()) throw "unterminated text in edit list";
            if (list[i] == '\'') {
                if (i + 1 < list.size() && list[i + 1] == '\'') {
                    ++i;
                } else {
                    break;
                }
            }
            ++length;
        }
        if (count == K) throw "more texts in the edit list than expected";
        lengths[count++] = length;
    }
    if (count != K) throw "fewer texts in the edit list than expected";
    return lengths;
}

// 17 records: nine empty, five lines of text from column 15 (the first of the
// 15 blanks is carriage control), three empty.
constexpr auto kExplanationPage = cp866text<
    "(9/"
    "15X,'ДЛЯ ПРАВИЛЬНОЙ ОБРАБОТКИ ИНФОРМАЦИИ ПРОГРАММЕ НЕОБХОДИМ'/"
    "15X,'ТИП   ГЕОМЕТРИЧЕСКОЙ   КОНФИГУРАЦИИ  РАСЧЕТНОЙ   СХЕМЫ,'/"
    "15X,'ПРИНЯТОЙ ПРИ  РАСЧЕТЕ  ТЕМПЕРАТУРНОГО  ПОЛЯ В ПРОГРАММЕ'/"
    "15X,'                       \" VARN-1 \" .                     '/"
    "15X,'ТИП КОНФИГУРАЦИИ  ОПРЕДЕЛЯЕТСЯ В СООТВЕТСТВИИ С ТАБЛ.1.'3/)">;
static_assert(QuotedTextLengths<5>(kExplanationPage) == std::array{55, 55, 55, 56, 55});

constexpr auto kTablePause = cp866text<"              ДЛЯ ВЫВОДА ТАБЛ.1 НА ЭКРАН НАЖМИТЕ \" ENTER \"">;
static_assert(kTablePause.size() == 58);

// 20 records, text from column 10. The pictures are CP866 block and
// box-drawing characters.
constexpr auto kTablePage = cp866text<
    "(/"
    "10X,'                 Табл.1  ▄▄▄▄ ТИП ЗАДАЧИ ▄▄▄▄ '/"
    "/"
    "10X,' СИММЕТРИЧНЫЕ ЗАДАЧИ -  ТИП  0   НЕСИММЕТРИЧНЫЕ ЗАДАЧИ - ','ТИП 1'/"
    "/"
    "10X,' опирание перекрытия на стену    углы каменных стен'/"
    "10X,' │        │                      ┌───────────────────── '/"
    "10X,' │        │                      │                      '/"
    "10X,' │    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒   │                      '/"
    "10X,' │    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒   │        ┌──────────── '/"
    "10X,' │        │                      │        │             '/"
    "10X,' │        │                      │        │             '/"
    "/"
    "10X,' вертикальные стыки панелей      угловые стыки панелей  '/"
    "10X,' ─────────────┐ ┌─────────────   ┌──────────┐ ┌─────────','──────'/"
    "10X,' ░░░░░░░░░░ ┌─┘ └─┐ ░░░░░░░░░░   │ ░░░░   ┌─┘ └─┐  ░░░░░','░░░░░░'/"
    "10X,' ░░░░░░░░░░ │░░░░░│ ░░░░░░░░░░   │ ░░░░ ┌─┘░░░░░│  ░░░░','░░░░░░░'/"
    "10X,' ───────────┘┌───┐└───────────   │ ░░░░ │       └──────','───────'/"
    "10X,'             │   │               │ ░░░░ │               '/"
    "10X,'             │   │               │ ░░░░ │               ')">;
static_assert(QuotedTextLengths<21>(kTablePage) ==
              std::array{46, 57, 5, 51, 56, 56, 56, 56, 56, 56, 56, 56, 6, 56, 6, 55, 7, 55, 7, 56, 56});

constexpr auto kTypePrompt = cp866text<"(/10X,'* ? * ВВЕДИТЕ ТИП ЗАДАЧИ')">;
static_assert(QuotedTextLengths<1>(kTypePrompt) == std::array{24});

// The three H of "ВHЕСТИ ИЗМЕHЕHИЯ" are the Latin letter (byte 72), not the
// Cyrillic one: the question has always been shown with those bytes, and
// anything that compares the page relies on them.
constexpr auto kEchoAndQuestion = cp866text<
    "(14X,'              ТИП ЗАДАЧИ - ',I2/"
    "10X,'ВЫ ХОТИТЕ ВHЕСТИ ИЗМЕHЕHИЯ ?  ЕСЛИ ДА, ВВЕДИТЕ 1,','  ЕСЛИ НЕТ - 0')">;
static_assert(QuotedTextLengths<3>(kEchoAndQuestion) == std::array{27, 49, 14});

}  // namespace

void RunProblemTypeDialogue() {
    do {
        SetBackground(0);
        SetTextColour(7);
        ClearScreen(0);
        WriteRecords(kExplanationPage);
        PauseForEnter(kTablePause.data(), kTablePause.size());
        ClearScreen(0);
        WriteRecords(kTablePage);
        WriteRecords(kTypePrompt);
        ReadInteger(Shared.ProblemType);
        WriteRecords(kEchoAndQuestion, Shared.ProblemType);
        ReadInteger(Shared.ChangeAnswer);
    } while (Shared.ChangeAnswer != 0);
}
