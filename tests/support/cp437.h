// Code page 437 shown in UTF-8, by a table of the test's own: what a
// terminal or an editor shows of a source's bytes.
#pragma once

#include <string>
#include <string_view>

namespace vox::test {

namespace cp437_internal {

// Code page 437 bytes 80h to FFh.
inline const char* const kCp437High[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

}  // namespace cp437_internal

// The UTF-8 form of byte `b` (80h to FFh).
inline std::string_view Cp437Character(unsigned char b) {
  return cp437_internal::kCp437High[b - 0x80];
}

// `bytes` in UTF-8, every byte converted, CR included.
inline std::string Utf8FromCp437(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80)
      text += Cp437Character(b);
    else
      text.push_back(c);
  }
  return text;
}

}  // namespace vox::test
