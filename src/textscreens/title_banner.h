// The block-letter banner of the title page: the program's name over screen
// rows 9 to 13, each row written as two pieces, the first at column 13 and
// the second at column 57. Every piece carries the four zero bytes that are
// written behind it, so the sizes below are the lengths handed to WriteText.
#pragma once

#include "platform/screen/cp866.h"

struct TitleBannerPieces {
    cp866::Text<44 + 4> Row9First;
    cp866::Text<10 + 4> Row9Second;
    cp866::Text<44 + 4> Row10First;
    cp866::Text<7 + 4> Row10Second;
    cp866::Text<44 + 4> Row11First;
    cp866::Text<10 + 4> Row11Second;
    // The last byte before the zeros is a blank; the second piece writes
    // over it.
    cp866::Text<45 + 4> Row12First;
    cp866::Text<7 + 4> Row12Second;
    cp866::Text<45 + 4> Row13First;
    cp866::Text<8 + 4> Row13Second;
};

extern const TitleBannerPieces TitleBanner;
