#include "escape.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "invisible_characters.h"

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

char* putHex(char* out, unsigned char byte) {
  *out++ = '\\';
  *out++ = 'x';
  *out++ = hexDigits[byte >> 4];
  *out++ = hexDigits[byte & 0xf];
  return out;
}

// Whether a name shows `point` escaped because it can hide or reorder text:
// one of Unicode's Default_Ignorable_Code_Point, the line and paragraph
// separators, or the interlinear annotation characters. 0x2066 -> true
bool isInvisible(std::uint32_t point) {
  const auto* const begin = std::begin(invisibleCharacters);
  const auto* const after = std::upper_bound(
      begin, std::end(invisibleCharacters), point,
      [](std::uint32_t value, const CodePointRange& range) { return value < range.first; });
  return after != begin && point <= (after - 1)->last;
}

// The length of the valid UTF-8 sequence at the start of `text`, of a
// character that is shown as it is, or 0. ASCII is left to the caller.
// Overlong forms, surrogates and code points above U+10FFFF are not valid.
std::size_t printableSequence(std::string_view text) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t size = 0;
  std::uint32_t point = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    size = 2;
    point = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    size = 3;
    point = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    size = 4;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < size) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    point = point << 6 | (byte(i) & 0x3fu);
  }
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid =
      point >= smallest[size] && point <= 0x10ffff && !(point >= 0xd800 && point <= 0xdfff);
  // C1 controls, and the characters that can hide or reorder text.
  const bool control = point <= 0x9f;
  return valid && !control && !isInvisible(point) ? size : 0;
}

}  // namespace

char* putShownLineByte(char* out, unsigned char byte) {
  if (byte == '"' || byte == '\\') {
    *out++ = '\\';
    *out++ = static_cast<char>(byte);
  } else if (byte == '\t') {
    *out++ = '\\';
    *out++ = 't';
  } else if (byte == '\r') {
    *out++ = '\\';
    *out++ = 'r';
  } else if (byte < 0x20 || byte >= 0x7f) {
    out = putHex(out, byte);
  } else {
    *out++ = static_cast<char>(byte);
  }
  return out;
}

char* putShownName(char* out, std::string_view name) {
  while (!name.empty()) {
    const auto byte = static_cast<unsigned char>(name[0]);
    std::size_t taken = 1;
    if (byte == '\\') {
      *out++ = '\\';
      *out++ = '\\';
    } else if (byte >= 0x20 && byte < 0x7f) {
      *out++ = static_cast<char>(byte);
    } else if (const std::size_t size = byte >= 0x80 ? printableSequence(name) : 0; size != 0) {
      for (std::size_t i = 0; i < size; ++i) *out++ = name[i];
      taken = size;
    } else {
      out = putHex(out, byte);
    }
    name.remove_prefix(taken);
  }
  return out;
}

char* putShownFormat(char* out, std::string_view format) {
  std::string_view rest(format.data(), std::min(format.size(), shownFormatBytes));
  // No byte of a UTF-8 sequence is a '"': the name is shown between them.
  for (std::size_t quote; (quote = rest.find('"')) != std::string_view::npos;
       rest.remove_prefix(quote + 1)) {
    out = putShownName(out, {rest.data(), quote});
    *out++ = '\\';
    *out++ = '"';
  }
  out = putShownName(out, rest);
  if (format.size() > shownFormatBytes) {
    for (int i = 0; i < 3; ++i) *out++ = '.';
  }
  return out;
}
