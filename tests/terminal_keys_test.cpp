// Keystrokes from the bytes a terminal in raw mode sends.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/terminal/key_reader.h"

using namespace term;

namespace term {
void PrintTo(const Key& k, std::ostream* os) {
    *os << (k.kind == Key::Kind::Byte ? "Byte " : "Key ") << static_cast<int>(k.kind) << '/' << int{k.byte}
        << " at " << k.column << ',' << k.row;
}
}  // namespace term

namespace {

using K = Key::Kind;

Key byte(std::uint8_t b) { return {K::Byte, b}; }
Key key(K kind) { return {kind, 0}; }
Key pointer(int column, int row) { return {K::Pointer, 0, column, row}; }

// The highest resident size so far, in kilobytes on Linux. It never goes down, so a difference of
// two calls shows growth beyond the earlier peak.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each chunk stands for one read, and one decoder takes them all in turn. Whatever is still
// unfinished at the end is not reported.
std::vector<Key> decode(std::initializer_list<std::string_view> chunks) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (std::string_view chunk : chunks) decoder.feed(chunk, keys);
    return keys;
}

TEST(TerminalKeys, BytesBecomeKeys) {
    const struct {
        const char* name;
        std::string_view input;
        std::vector<Key> keys;
        // clang-format off
    } cases[] = {
        {"ascii", "1 -5,", {byte('1'), byte(' '), byte('-'), byte('5'), byte(',')}},
        {"carriage return is ENTER", "\r", {key(K::Enter)}},
        {"line feed is ENTER", "\n", {key(K::Enter)}},
        {"CR LF is one ENTER", "\r\n", {key(K::Enter)}},
        {"two ENTERs", "\r\r", {key(K::Enter), key(K::Enter)}},
        {"LF LF", "\n\n", {key(K::Enter), key(K::Enter)}},
        {"DEL and BS erase", "\x7f\x08", {key(K::Backspace), key(K::Backspace)}},
        {"Ctrl-C", "\x03", {key(K::Interrupt)}},
        {"Ctrl-backslash", "\x1c", {key(K::Interrupt)}},
        {"Ctrl-D", "\x04", {key(K::EndOfInput)}},
        {"Ctrl-Z", "\x1a", {key(K::Suspend)}},
        {"Ctrl-L", "\x0c", {key(K::Redraw)}},
        {"tab is kept for the console", "1\t2", {byte('1'), byte('\t'), byte('2')}},
        {"other control keys mean nothing", "\x01\x02\x05\x00", {}},
        {"cursor key", "\x1b[A", {}},
        {"key with modifiers", "\x1b[1;5C", {}},
        {"function key", "\x1b[15~", {}},
        {"SS3 function key", "\x1bOP", {}},
        {"late kitty answer", "\x1b_Gi=31;OK\x1b\\" "1", {byte('1')}},
        {"late answers ended by BEL", "\x1b]11;rgb:0000/0000/0000\a\x1bP1$r0m\x1b\\" "2", {byte('2')}},
        {"Alt and a key", "\x1bx1", {byte('1')}},
        {"Cyrillic", "Жё", {byte(0x86), byte(0xF1)}},
        {"degree sign", "°", {byte(0xF8)}},
        {"no-break space", "\xc2\xa0", {byte(0xFF)}},
        {"outside the code page", "€é😀", {}},
        {"C1 control", "\xc2\x85", {}},
        {"overlong ASCII", "\xc1\x81", {}},
        {"overlong digits", "\xc0\xb1" "\xe0\x80\xb1" "\xf0\x80\x80\xb1", {}},
        {"overlong Cyrillic letter", "\xe0\x90\x96", {}},
        {"surrogate", "\xed\xa0\x80" "5", {byte('5')}},
        {"past U+10FFFF", "\xf4\x90\x80\x80" "5", {byte('5')}},
        {"a letter cut short by a digit", "\xd0" "5", {byte('5')}},
        {"stray continuation bytes", "\x80\xbf" "a", {byte('a')}},
        {"invalid lead", "\xff" "a", {byte('a')}},
        {"typed ahead", "1\r0\r", {byte('1'), key(K::Enter), byte('0'), key(K::Enter)}},
        {"F12", "\x1b[24~", {key(K::Screenshot)}},
        {"F12 with Shift", "\x1b[24;2~", {key(K::Screenshot)}},
        {"F11 is nothing", "\x1b[23~", {}},
        {"pointer moved (SGR 1006)", "\x1b[<35;12;7M", {pointer(12, 7)}},
        {"button released", "\x1b[<0;80;30m", {pointer(80, 30)}},
        {"pointer then a digit", "\x1b[<35;1;1M" "5", {pointer(1, 1), byte('5')}},
        {"pointer report without a row", "\x1b[<35;12M", {}},
        {"pointer at column 0", "\x1b[<35;0;5M", {}},
        {"pointer past any terminal", "\x1b[<35;99999999;5M", {}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(decode({c.input}), c.keys) << c.name;
}

TEST(TerminalKeys, SequencesCutBetweenReadsAreJoined) {
    EXPECT_EQ(decode({"\xd0", "\x96"}), std::vector<Key>{byte(0x86)});
    // E2 94 80 is U+2500.
    EXPECT_EQ(decode({"\xe2\x94", "\x80"}), std::vector<Key>{byte(0xC4)});  // box drawing ─
    EXPECT_EQ(decode({"\x1b", "[", "1;5", "D", "7"}), std::vector<Key>{byte('7')});
    // Even the two-byte terminator may be cut: ESC ends one read and its backslash opens the next.
    // Only the 8 after it is a key.
    EXPECT_EQ(decode({"\x1b_Gi=3", "1;OK\x1b", "\\8"}), std::vector<Key>{byte('8')});
    // The decoder remembers the CR across reads, so the first LF belongs to it and the second is
    // an ENTER of its own.
    EXPECT_EQ(decode({"\r", "\n", "\n"}), (std::vector<Key>{key(K::Enter), key(K::Enter)}));
}

TEST(TerminalKeys, OnlyAWellFormedBeginningWaitsForTheRest) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\xe2\x94", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("\x80", keys);
    EXPECT_EQ(keys, std::vector<Key>{byte(0xC4)});
    // E0 80 starts no character: nothing is held back for it.
    keys.clear();
    decoder.feed("\xe0\x80", keys);
    EXPECT_FALSE(decoder.pending());
    // 96 is now a stray continuation byte and is dropped; the 1 is a key.
    decoder.feed(
        "\x96"
        "1",
        keys);
    EXPECT_EQ(keys, std::vector<Key>{byte('1')});
}

// A control sequence that never ends is swallowed whole, as a short one
// is, without keeping what it brings: the decoder's memory stays bounded
// (the sequence here is larger than anything the process holds).
TEST(TerminalKeys, AnEndlessControlSequenceIsSwallowedWithoutBeingKept) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\x1b[", keys);
    // A semicolon is a parameter byte and cannot end a CSI, so the sequence stays open however
    // many arrive.
    const std::string parameters(256, ';');  // what one read of the presenter takes
    const long before = peakKilobytes();
    for (int i = 0; i < 256 * 1024; ++i) decoder.feed(parameters, keys);  // 64 MB
    // 64 MB went in and the peak may rise by less than 16 MB, so keeping the bytes would fail
    // here.
    EXPECT_LT(peakKilobytes() - before, 16 * 1024);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.pending());
    // A is a final byte and closes the sequence; 7 is the first key after it.
    decoder.feed("A7", keys);
    EXPECT_EQ(keys, std::vector<Key>{byte('7')});
    EXPECT_FALSE(decoder.pending());
}

// A sequence too long to hold ends by its own rule whether it comes in one
// read or a byte at a time: a control string (a late answer of the
// terminal) at BEL or ESC, a CSI at its final byte. What follows it is keys.
TEST(TerminalKeys, ATooLongSequenceEndsWhereItWouldHoweverItIsRead) {
    // Outside a sequence 0x04 is EndOfInput, so any byte that leaks out of the string appears as a
    // key.
    const std::string longer(100, '\x04');  // no terminator among them
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Key> keys;
    } cases[] = {
        {"control string ended by BEL", "\x1bP" + longer + "\a7", {byte('7')}},
        {"control string ended by ST", "\x1b_" + longer + "\x1b\\7", {byte('7')}},
        {"control string cut by another ESC", "\x1b]" + longer + "\x1b[A7", {byte('7')}},
        {"CSI parameters, then the final byte", "\x1b[" + std::string(100, ';') + "A7", {byte('7')}},
        {"CSI broken off by a control", "\x1b[" + std::string(100, '1') + "\r", {key(K::Enter)}},
    };
    // In the case cut by ESC, that ESC ends the string and also opens the cursor sequence, which
    // is swallowed too. The CR that breaks off a CSI still counts as ENTER.
    for (const auto& c : cases) {
        std::vector<std::string_view> bytewise;
        // The views point into c.bytes, which lives as long as the table.
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            bytewise.push_back(std::string_view(c.bytes).substr(i, 1));
        KeyDecoder oneRead, byteByByte;
        std::vector<Key> whole, split;
        oneRead.feed(c.bytes, whole);
        for (std::string_view b : bytewise) byteByByte.feed(b, split);
        EXPECT_EQ(whole, c.keys) << c.name << ", in one read";
        EXPECT_EQ(split, c.keys) << c.name << ", a byte at a time";
    }
}

TEST(TerminalKeys, LoneEscapeIsDroppedAfterTheWait) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.pending());
    // ESC may be the start of a sequence, so it is held until the wait is over. Without the
    // timeout the 5 would be taken as Alt and 5 and be lost, like the x in the table above.
    decoder.timeout();
    EXPECT_FALSE(decoder.pending());
    decoder.feed("5", keys);
    EXPECT_EQ(keys, std::vector<Key>{byte('5')});
}

TEST(TerminalKeys, UnfinishedCharacterIsDroppedAfterTheWait) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\xd0", keys);
    EXPECT_TRUE(decoder.pending());
    // The half letter goes without a key, and the next byte starts a new character.
    decoder.timeout();
    decoder.feed("a", keys);
    EXPECT_EQ(keys, std::vector<Key>{byte('a')});
}

}  // namespace
