// The title page, written in the text mode the program was started in.
#include <cstddef>

#include "platform/io/console.h"
#include "platform/screen/cp866.h"
#include "platform/screen/screen.h"
#include "textscreens/text_screens.h"
#include "textscreens/title_banner.h"

namespace {

template <std::size_t N>
constexpr cp866::Text<N> Blanks() {
    cp866::Text<N> text;
    text.bytes.fill(' ');
    return text;
}

// Every text goes to the screen with four zero bytes behind it; they show as
// blank cells in the colours in force.
template <std::size_t N>
constexpr cp866::Text<N + 4> WithZeros(const cp866::Text<N>& text) {
    return cp866::join(text, cp866::zeros<4>());
}

template <std::size_t N>
void Write(const cp866::Text<N>& text) {
    WriteText(text.data(), text.size());
}

constexpr auto kDepartment = cp866text<"КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ">;
static_assert(kDepartment.size() == 24);

constexpr auto kProgramWord = cp866text<"П Р О Г Р А М М А">;
static_assert(kProgramWord.size() == 17);

constexpr auto kPurposeFirst = cp866text<"ГРАФИЧЕСКИЙ ВЫВОД НА ЭКРАН">;
static_assert(kPurposeFirst.size() == 26);
constexpr auto kPurposeFirstBar = cp866::join(Blanks<10>(), kPurposeFirst, Blanks<7>());
static_assert(kPurposeFirstBar.size() == 43);

constexpr auto kPurposeSecond = cp866text<"ДВУХМЕРНЫХ ТЕМПЕРАТУРНЫХ ПОЛЕЙ">;
static_assert(kPurposeSecond.size() == 30);
constexpr auto kPurposeSecondBar = cp866::join(Blanks<8>(), kPurposeSecond, Blanks<5>());
static_assert(kPurposeSecondBar.size() == 43);

constexpr auto kAuthor = cp866text<"автор -  Я.Я.ЗЮКЛЯВИНА">;
static_assert(kAuthor.size() == 22);

// Starts at column 42 and is long enough that its last zero byte wraps onto
// the next row.
constexpr auto kVersion = cp866::join(Blanks<2>(), cp866text<"версия 1 *  февраль 1994 (учебная)">);
static_assert(kVersion.size() == 36);

constexpr auto kStartPrompt = cp866text<" ДЛЯ НАЧАЛА РАБОТЫ НАЖМИТЕ КЛАВИШУ \"ENTER\"">;
static_assert(kStartPrompt.size() == 42);

}  // namespace

void ShowTitleScreen() {
    ClearScreen(0);

    SetTextColour(10);
    SetTextCell(4, 27);
    Write(WithZeros(kDepartment));

    SetTextColour(13);
    SetTextCell(7, 31);
    Write(WithZeros(kProgramWord));

    // The middle banner row is in another colour than the rows around it.
    SetTextColour(15);
    SetTextCell(9, 13);
    Write(TitleBanner.Row9First);
    SetTextCell(9, 57);
    Write(TitleBanner.Row9Second);
    SetTextCell(10, 13);
    Write(TitleBanner.Row10First);
    SetTextCell(10, 57);
    Write(TitleBanner.Row10Second);
    SetTextColour(13);
    SetTextCell(11, 13);
    Write(TitleBanner.Row11First);
    SetTextCell(11, 57);
    Write(TitleBanner.Row11Second);
    SetTextColour(15);
    SetTextCell(12, 13);
    Write(TitleBanner.Row12First);
    SetTextCell(12, 57);
    Write(TitleBanner.Row12Second);
    SetTextCell(13, 13);
    Write(TitleBanner.Row13First);
    SetTextCell(13, 57);
    Write(TitleBanner.Row13Second);

    // The text mode keeps only value AND 7 of a background: 14 shows brown.
    SetBackground(14);
    SetTextColour(15);
    SetTextCell(17, 18);
    Write(WithZeros(kPurposeFirstBar));
    SetTextCell(18, 18);
    Write(WithZeros(kPurposeSecondBar));

    SetBackground(0);
    SetTextColour(10);
    SetTextCell(22, 3);
    Write(WithZeros(kAuthor));

    // 15 shows light grey.
    SetBackground(15);
    SetTextColour(0);
    SetTextCell(22, 42);
    Write(WithZeros(kVersion));

    WriteRecords("(//)");
    PauseForEnter(kStartPrompt.data(), kStartPrompt.size());
}
