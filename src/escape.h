// How messages show bytes that came from outside: the bytes of a line, and
// the name of an input or an option. Nothing shown can drive a terminal.
#pragma once

#include <cstddef>
#include <string_view>

// The most bytes one byte of a line or a name takes when shown: "\xHH".
inline constexpr std::size_t longestShownByte = 4;

// Appends one byte of a line as a message shows it, and returns the end. A
// line is data whose every byte matters, so every byte that is not printable
// ASCII is escaped: a tab and a CR as \t and \r, '"' and '\' with a '\'
// before them, any other (control bytes, DEL, every byte above 127) as \xHH.
// 'a' -> "a", '"' -> "\"", 0x1b -> "\x1b", 0xc3 -> "\xc3"
char* putShownLineByte(char* out, unsigned char byte);

// Appends a file name or an option as a message shows it, and returns the
// end; it takes at most longestShownByte bytes for each byte of `name`. A name
// is a label the user typed, so printable UTF-8 is shown as it is and
// "dätes.txt" stays readable; a '\' is doubled, and a control byte (C0, DEL,
// C1 in either its raw or its UTF-8 form), a byte of a character that can
// hide or reorder text (every Default_Ignorable_Code_Point of Unicode, such
// as the bidirectional controls, zero-width characters, U+FEFF and the tag
// characters; the line and paragraph separators; the interlinear
// annotations: invisible_characters.h) or a byte that is not part of valid
// UTF-8 is shown as \xHH.
// "dätes.txt" -> "dätes.txt", "a\x1b[2J" -> "a\x1b[2J" escaped, "\xc2\x9b" -> "\xc2\x9b" escaped
char* putShownName(char* out, std::string_view name);

// A format shows at most this many of its bytes in a message, as a line does.
inline constexpr std::size_t shownFormatBytes = 64;

// The most bytes a format, or a literal of one, takes when shown.
inline constexpr std::size_t longestShownFormat = longestShownByte * shownFormatBytes + 3;

// Appends a format (or a literal piece of one) as a message shows it, and
// returns the end: its first shownFormatBytes bytes as a name is shown, a
// '"' with a '\' before it, since reasons name literals in double quotes,
// then "..." where there is more. "%d\"%m" -> "%d\\\"%m"
char* putShownFormat(char* out, std::string_view format);
